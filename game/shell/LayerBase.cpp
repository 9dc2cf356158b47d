/*
 * Lets templates bind a button to close, which destroys the layer's own object.
 */
#include "game/shell/LayerBase.h"

#include "engine/core/reflect.h"

FH_REGISTER_COMPONENT(LayerBase)

void LayerBase::reflect(fh::Reflect<LayerBase>& r) { r.handler("close", &LayerBase::close); }

void LayerBase::close() { fh::GameObject::destroy(&gameObject()); }
