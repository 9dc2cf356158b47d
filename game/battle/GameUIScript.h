#pragma once
// The battle HUD (layer GameUILayer, normal canvas): joystick, back, pause and settings buttons,
// the level badges, the target marker, the parent of every health bar, the fade mask of map
// transitions, the two-player touch blocker, and the floating combat texts.
//
// Object references: where a field stands for a transform it holds the object carrying it.
#include <cstdint>
#include <string>
#include <vector>

#include "game/shell/LayerBase.h"

namespace fh {
class Image;
class Text;
}  // namespace fh

// Style of a floating combat text.
enum class MoveTextType : int32_t {
  Damage = 0,        // red (255, 0, 0)
  BaoJi = 1,         // dark red (160, 0, 0), shown at scale 1.5 at once
  SuckBlood = 2,     // green (0, 255, 0): heals
  ResistDamage = 3,  // (120, 39, 89): an ignored hit
};

class GameUIScript : public LayerBase {
  FH_COMPONENT(GameUIScript, LayerBase)

public:
  static inline fh::Ref<GameUIScript> s_instance;

  fh::Ref<fh::GameObject> demo_damegeValue;   // template of one floating text
  fh::Ref<fh::GameObject> damegeValueParent;  // parent of the floating texts
  fh::Ref<fh::Image> changeMapMask;           // full-screen fade image; inactive normally
  fh::Ref<fh::GameObject> touchBlock;         // full-screen touch swallower (two-player start)
  fh::Ref<fh::GameObject> bloods_trans;       // parent of every health bar
  fh::Ref<fh::GameObject> atkTargetJianTou;   // marker over the local hero's target
  fh::Ref<fh::GameObject> curGuanQia;         // badge of the current level ("Text", "icon_boss")
  fh::Ref<fh::GameObject> nextGuanQia;        // badge of the next level
  fh::Ref<fh::Text> text_mapName;             // the theme's name under the badges

  // A floating text over the world position of trans; lives 0.6 s. Over a hero, heals rise to
  // the right of its health bar and hits to the left (hits taken in their own colour), small heals
  // in smaller type, and a heal coming while the last one still pops adds to its number; texts
  // over the same character at the same time take lanes one above the other.
  void showMoveText(fh::GameObject* trans, const std::string& str, MoveTextType type);
  // Level number or boss icon of level guanqia of the current theme on badge trans; hidden when
  // guanqia is 0 or below or beyond the theme's last level.
  void setGuanQiaUI(int guanqia, fh::GameObject* trans);
  void setGuanQia(int guanqia);
  // The highest canvas y an enemy's health bar may take: just below the top bar, so that a bar
  // over a boss near the far end of the room is never hidden under it. No limit without "top".
  float barCeiling() const;
  // Marker over the enemy's health bar; none hides it.
  void setAtkTarget(fh::GameObject* enemy);
  void setTouchBlockIsShow(bool isShow);

  void onClickBack();
  void onClickPause();
  void onClickSet();

  // A screen or popup other than the HUD is up on either canvas (pause, buff choice, exit,
  // result, settings, tutorial, loading cover...). Toasts do not count.
  bool isPopupOpen() const;

  void onCreated() override;
  // Shows the theme's name; grows "top" by the notch height when notch adaptation is on.
  void start() override;
  // Desktop: Escape asks to leave the battle, as the back button does, unless a popup is up.
  void update() override;

  static void reflect(fh::Reflect<GameUIScript>& r);

private:
  struct FloatingText {
    fh::Ref<fh::GameObject> target;
    fh::Ref<fh::GameObject> text;
    bool rightSide = false;  // heals over a hero
    float born = 0;          // game time
    int heal = 0;            // the number of a heal text, for adding to it
  };
  std::vector<FloatingText> floating_;
  void showMapName();
};
