#pragma once
// Turns text keys into the text of the player's language.
//
// The current language id lives in the player profile. Until the profile binds itself with
// bindLanguageSetting(), the id is kept here (default 1); afterwards every read and write goes
// to the profile, so there is one source of truth.
//
// Everything that shows keyed texts follows a switch through one list of listeners: fixed scene
// labels (LanguageComponent) subscribe with addListener(), and screens that fill keyed texts in
// code subscribe their redraw with addListener(owner, redraw), which ends with the owner.
// refresh() calls them in the order they subscribed and raises version(), so a label can also
// poll for changes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fh {
class Component;
}

class LanguageManager {
public:
  using ListenerId = int;

  // Text of key in the current language; when the table has no text for it, logs
  // "获取语言表字段错误,key=" + key and returns the key itself.
  static std::string getValueByKey(std::string_view key);

  static int getCurLanguageId();
  // Stores the id (through the profile once bound); does not refresh.
  static void setCurLanguageId(int id);
  // What the settings screen does: only when id differs from the current language, store it
  // and refresh(). Returns whether anything changed.
  static bool switchLanguage(int id);
  // Route the language setting through the profile; empty functions unbind.
  static void bindLanguageSetting(std::function<int()> get, std::function<void(int)> set);

  // Re-renders every live label: calls each listener in subscription order, then bumps version().
  static void refresh();
  static std::uint64_t version();
  // A listener removed (even during a refresh) is not called again.
  static ListenerId addListener(std::function<void()> onRefresh);
  // A screen's redraw of the texts it fills in code: called on every refresh while owner exists,
  // dropped once owner is destroyed (no removeListener needed). One call per screen, when it is
  // created.
  static ListenerId addListener(fh::Component& owner, std::function<void()> redraw);
  static void removeListener(ListenerId id);

  // True when some languageList row's code equals country.
  static bool checkHasCountry(std::string_view country);

  // Tests only: unbinds the profile, drops listeners, language back to 1, version to 0.
  static void reset();
};
