#include "game/shell/ToastScript.h"

void ToastScript::show(const std::string&) {}
