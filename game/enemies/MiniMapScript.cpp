/*
 * Draws the battle's moving objects as dots over a map picture. setMap takes the offset, scale and
 * picture from the map-level row, addTarget pairs an object with a cloned dot, and update places
 * each dot from its object's world position. The dots are children of the picture when there is
 * one, so their positions are local to it.
 */
#include "game/enemies/MiniMapScript.h"

#include "engine/core/prefab.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/ui/Graphic.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/common/AtlasUtil.h"
#include "game/common/CommonUtil.h"
#include "game/data/Tables.h"

FH_REGISTER_COMPONENT(MiniMapScript)

void MiniMapScript::reflect(fh::Reflect<MiniMapScript>& r) {
  r.field("demo_point", &MiniMapScript::demo_point)
      .field("mapImg", &MiniMapScript::mapImg)
      .field("btn_eye", &MiniMapScript::btn_eye)
      .field("basePos", &MiniMapScript::basePos)
      .field("centerPos", &MiniMapScript::centerPos)
      .field("worldScale", &MiniMapScript::worldScale)
      .readable("pointCount", [](const MiniMapScript& m) { return static_cast<int>(m.list_point.size()); });
}

// Without a row nothing changes, so the previous map's picture, offset and scale stay.
void MiniMapScript::setMap(int theme, int mapId) {
  const MapLevelData* row = MapLevelEntity::getInstance()->getDataById(theme, mapId);
  if (!row) {
    fh::log().error("MiniMap: no row for theme {} level {} in datas/mapLevel", theme, mapId);
    return;
  }
  std::vector<std::string> parts;
  CommonUtil::splitStr(row->centerPos, parts, ',');
  if (parts.size() >= 2) {
    // "12.5,-40" gives (12.5, -40). std::stof throws on text that is no number or is out of range;
    // both parts are parsed before the assignment, so a bad second part leaves the old centerPos
    // whole. Scale and picture are still set after a failure.
    try {
      centerPos = {std::stof(parts[0]), std::stof(parts[1])};
    } catch (const std::exception&) {
      fh::log().error("MiniMap: datas/mapLevel theme {} level {}: centerPos \"{}\" is not \"x,y\"", theme, mapId,
                      row->centerPos);
    }
  } else {
    fh::log().error("MiniMap: datas/mapLevel theme {} level {}: centerPos \"{}\" is not \"x,y\"", theme, mapId,
                    row->centerPos);
  }
  worldScale = row->worldScale;
  if (mapImg) {
    mapImg->setSprite(AtlasUtil::getAtlas_map(), "map" + std::to_string(theme) + "_" + std::to_string(mapId));
    mapImg->setNativeSize();
  }
}

void MiniMapScript::addTarget(fh::GameObject* target) {
  if (!target || !demo_point) return;
  fh::GameObject* parent = mapImg ? &mapImg->gameObject() : &gameObject();
  fh::Ref<fh::GameObject> point = fh::Prefab::clone(*demo_point, parent);
  if (!point) return;
  point->setActive(true);  // the dot template itself stays hidden
  // A target with another tag keeps the template's own colour.
  if (auto* img = point->getComponent<fh::Image>()) {
    if (target->compareTag("Enemy")) {
      img->setColor({1, 0, 0, 0.8f});
    } else if (target->compareTag("Hero")) {
      img->setColor({0, 1, 0, 0.8f});
    } else if (target->compareTag("TP")) {
      img->setColor({0.7137255f, 1, 1, 0.8f});
    }
  }
  list_point.push_back(TargetPoint{target->ref(), point});
}

// Hiding only flattens the width to zero; the object stays active, and the dots stay in
// list_point.
void MiniMapScript::setIsShow(bool isShow) {
  gameObject().transform().setLocalScale(isShow ? fh::Vec3{1, 1, 1} : fh::Vec3{0, 1, 1});
}

void MiniMapScript::onCreated() { s_instance = ref<MiniMapScript>(); }

void MiniMapScript::update() {
  if (!GameScript::s_instance) return;
  for (size_t i = 0; i < list_point.size();) {
    TargetPoint& tp = list_point[i];
    // A target already marked for destruction counts as gone, even though its reference still
    // resolves.
    if (!tp.target || tp.target->isDestroying()) {
      if (tp.point) fh::GameObject::destroy(tp.point);
      list_point.erase(list_point.begin() + static_cast<std::ptrdiff_t>(i));
      // i stays put after an erase, because the next entry has moved into this slot.
      continue;
    }
    if (tp.point) {
      fh::Vec3 w = tp.target->transform().position();
      // World height is dropped and world z becomes picture y. With basePos (0, 0), centerPos (10,
      // -5) and scale 4, an object at x 3, z 2 lands at (22, 3).
      fh::Vec2 p = basePos + centerPos + fh::Vec2{w.x, w.z} * worldScale;
      tp.point->transform().setLocalPosition({p.x, p.y, 0});
    }
    ++i;
  }
}
