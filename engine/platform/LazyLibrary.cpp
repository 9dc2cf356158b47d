/*
 * Defines functions with the names and signatures of SDL, fontconfig, libcurl, GLib and libsecret
 * calls, so that a library is opened only when one of its functions is first called. A call enters
 * a forwarder, whose static pointer is filled once through lazy() and lazySymbol(); later calls go
 * straight through that pointer. lazySymbol() keeps one shared table of opened libraries under a
 * mutex and ends the process if a lookup fails, so forwarders use their pointers without a check.
 * Plain signatures come from one macro, while functions with variable arguments are written by
 * hand, because C++ cannot pass a "..." list on as it stands.
 */
#include "engine/platform/LazyLibrary.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <libsecret/secret.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/log.h"

namespace fh {

// Returns the address of a function in a shared library, opening the library if this is the first
// request for it. It never returns null: a failed lookup ends the process here, and callers rely
// on that. Forwarders keep the result in a static, so the lock and the map lookup are paid once
// per forwarder rather than on each call.
void* lazySymbol(const char* soname, const char* function) {
  // Different forwarders can make their first calls on different threads at once. The lock covers
  // the map, the dlopen and the dlerror text read after a failure.
  static std::mutex mutex;
  static std::map<std::string, void*> opened;
  std::lock_guard lock(mutex);
  // A reference into the map, so the assignment below stores the handle for the next function of
  // the same library. A soname not seen before gets a null entry, which is what triggers the
  // dlopen.
  void*& handle = opened[soname];
  // RTLD_NOW resolves the library's own references at load, so a broken dependency shows up here
  // and not in the middle of a later call. RTLD_GLOBAL offers its symbols to libraries loaded
  // afterwards. The handle is never closed, which keeps the cached function pointers valid until
  // the process ends.
  if (!handle) handle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
  // The search is limited to this handle, meaning the library and its dependencies. A search of
  // the whole program could find the forwarder of the same name defined below, which would then
  // call itself.
  void* address = handle ? dlsym(handle, function) : nullptr;
  if (!address) {
    // Describes whichever step failed, dlopen or dlsym. dlerror() can itself return null, hence
    // the fallback text in the message.
    const char* why = dlerror();
    std::fprintf(stderr, "fourheroes: cannot load %s from %s: %s\n", function, soname, why ? why : "not found");
    // _Exit runs no destructors or atexit handlers, so buffered log lines would be lost without
    // this flush.
    log().flush();
    // The forwarders have no general way to report a missing library to their callers, as many
    // return void or a type of the library's own, so the process stops here.
    std::_Exit(127);
  }
  return address;
}

}  // namespace fh

namespace {

// Sonames as the dynamic loader knows them, with the ABI number in the name. Having no slash, they
// are looked up on the loader's usual search path. The same text is the key in lazySymbol()'s
// table, so forwarders that share a constant share one handle.
constexpr const char* kSdl = "libSDL2-2.0.so.0";
constexpr const char* kSdlTtf = "libSDL2_ttf-2.0.so.0";
constexpr const char* kSdlImage = "libSDL2_image-2.0.so.0";
constexpr const char* kSdlMixer = "libSDL2_mixer-2.0.so.0";
constexpr const char* kFontconfig = "libfontconfig.so.1";
constexpr const char* kCurl = "libcurl.so.4";
constexpr const char* kGlib = "libglib-2.0.so.0";
constexpr const char* kGobject = "libgobject-2.0.so.0";
constexpr const char* kGio = "libgio-2.0.so.0";
constexpr const char* kSecret = "libsecret-1.so.0";

// The library's own function of that name, looked up on the first call.
template <class Fn>
Fn lazy(const char* soname, const char* function) {
  // The cast checks nothing: the address is right only if Fn matches the real function. Callers
  // therefore mostly take Fn from the header with decltype.
  return reinterpret_cast<Fn>(fh::lazySymbol(soname, function));
}

}  // namespace

// A forwarder with the library's own declaration (from its header, so a wrong signature does not
// compile).
#define FH_LAZY_FUNCTION(library, ret, name, params, args)                     \
  extern "C" ret name params {                                                 \
    static const auto fn = lazy<decltype(&name)>(library, #name);              \
    return fn args;                                                            \
  }

// Each entry gives the library, return type, name, parameters and the same parameters as call
// arguments. This first one becomes an FcCharSetHasChar(a0, a1) that looks up "FcCharSetHasChar"
// in libfontconfig.so.1 on its first call and returns what that function returns. Void functions
// use the same macro, since C++ allows returning a void expression. The library must be the one
// that exports the name: g_object_unref is in GObject, g_variant_unref in GLib.
FH_LAZY_FUNCTION(kFontconfig, FcBool, FcCharSetHasChar, (const FcCharSet * a0, FcChar32 a1), (a0, a1))
FH_LAZY_FUNCTION(kFontconfig, FcBool, FcConfigSubstitute, (FcConfig * a0, FcPattern * a1, FcMatchKind a2), (a0, a1, a2))
FH_LAZY_FUNCTION(kFontconfig, void, FcDefaultSubstitute, (FcPattern * a0), (a0))
FH_LAZY_FUNCTION(kFontconfig, FcPattern *, FcFontMatch, (FcConfig * a0, FcPattern * a1, FcResult * a2), (a0, a1, a2))
FH_LAZY_FUNCTION(kFontconfig, FcBool, FcInit, (), ())
FH_LAZY_FUNCTION(kFontconfig, FcPattern *, FcNameParse, (const FcChar8 * a0), (a0))
FH_LAZY_FUNCTION(kFontconfig, void, FcPatternDestroy, (FcPattern * a0), (a0))
FH_LAZY_FUNCTION(kFontconfig, FcResult, FcPatternGetCharSet, (const FcPattern * a0, const char * a1, int a2, FcCharSet ** a3), (a0, a1, a2, a3))
FH_LAZY_FUNCTION(kFontconfig, FcResult, FcPatternGetInteger, (const FcPattern * a0, const char * a1, int a2, int * a3), (a0, a1, a2, a3))
FH_LAZY_FUNCTION(kFontconfig, FcResult, FcPatternGetString, (const FcPattern * a0, const char * a1, int a2, FcChar8 ** a3), (a0, a1, a2, a3))
FH_LAZY_FUNCTION(kSdlImage, int, IMG_Init, (int a0), (a0))
FH_LAZY_FUNCTION(kSdlImage, int, IMG_SavePNG, (SDL_Surface * a0, const char * a1), (a0, a1))
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_AllocateChannels, (int a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, void, Mix_CloseAudio, (), ())
FH_LAZY_FUNCTION(kSdlMixer, void, Mix_FreeChunk, (Mix_Chunk * a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, void, Mix_FreeMusic, (Mix_Music * a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_HaltChannel, (int a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_HaltMusic, (), ())
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_Init, (int a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, Mix_Music *, Mix_LoadMUS, (const char * a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, Mix_Chunk *, Mix_LoadWAV, (const char * a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_OpenAudio, (int a0, Uint16 a1, int a2, int a3), (a0, a1, a2, a3))
FH_LAZY_FUNCTION(kSdlMixer, void, Mix_Pause, (int a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, void, Mix_PauseMusic, (), ())
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_PlayChannel, (int a0, Mix_Chunk * a1, int a2), (a0, a1, a2))
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_PlayMusic, (Mix_Music * a0, int a1), (a0, a1))
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_Playing, (int a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_PlayingMusic, (), ())
FH_LAZY_FUNCTION(kSdlMixer, void, Mix_Quit, (), ())
FH_LAZY_FUNCTION(kSdlMixer, void, Mix_Resume, (int a0), (a0))
FH_LAZY_FUNCTION(kSdlMixer, void, Mix_ResumeMusic, (), ())
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_Volume, (int a0, int a1), (a0, a1))
FH_LAZY_FUNCTION(kSdlMixer, int, Mix_VolumeMusic, (int a0), (a0))
FH_LAZY_FUNCTION(kSdl, SDL_Surface *, SDL_ConvertSurfaceFormat, (SDL_Surface * a0, Uint32 a1, Uint32 a2), (a0, a1, a2))
FH_LAZY_FUNCTION(kSdl, SDL_Surface *, SDL_CreateRGBSurfaceWithFormat, (Uint32 a0, int a1, int a2, int a3, Uint32 a4), (a0, a1, a2, a3, a4))
FH_LAZY_FUNCTION(kSdl, SDL_Window *, SDL_CreateWindow, (const char * a0, int a1, int a2, int a3, int a4, Uint32 a5), (a0, a1, a2, a3, a4, a5))
FH_LAZY_FUNCTION(kSdl, void, SDL_DestroyWindow, (SDL_Window * a0), (a0))
FH_LAZY_FUNCTION(kSdl, void, SDL_FreeSurface, (SDL_Surface * a0), (a0))
FH_LAZY_FUNCTION(kSdl, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * a0), (a0))
FH_LAZY_FUNCTION(kSdl, void, SDL_GL_DeleteContext, (SDL_GLContext a0), (a0))
FH_LAZY_FUNCTION(kSdl, SDL_GLContext, SDL_GL_GetCurrentContext, (), ())
FH_LAZY_FUNCTION(kSdl, void, SDL_GL_GetDrawableSize, (SDL_Window * a0, int * a1, int * a2), (a0, a1, a2))
FH_LAZY_FUNCTION(kSdl, int, SDL_GL_GetSwapInterval, (), ())
FH_LAZY_FUNCTION(kSdl, int, SDL_GL_SetAttribute, (SDL_GLattr a0, int a1), (a0, a1))
FH_LAZY_FUNCTION(kSdl, int, SDL_GL_SetSwapInterval, (int a0), (a0))
FH_LAZY_FUNCTION(kSdl, void, SDL_GL_SwapWindow, (SDL_Window * a0), (a0))
FH_LAZY_FUNCTION(kSdl, void, SDL_GameControllerClose, (SDL_GameController * a0), (a0))
FH_LAZY_FUNCTION(kSdl, SDL_Joystick *, SDL_GameControllerGetJoystick, (SDL_GameController * a0), (a0))
FH_LAZY_FUNCTION(kSdl, const char*, SDL_GameControllerGetStringForButton, (SDL_GameControllerButton a0), (a0))
FH_LAZY_FUNCTION(kSdl, SDL_GameController *, SDL_GameControllerOpen, (int a0), (a0))
FH_LAZY_FUNCTION(kSdl, int, SDL_GameControllerRumble, (SDL_GameController * a0, Uint16 a1, Uint16 a2, Uint32 a3), (a0, a1, a2, a3))
FH_LAZY_FUNCTION(kSdl, const char *, SDL_GetCurrentAudioDriver, (), ())
FH_LAZY_FUNCTION(kSdl, const char *, SDL_GetCurrentVideoDriver, (), ())
FH_LAZY_FUNCTION(kSdl, const char *, SDL_GetError, (), ())
FH_LAZY_FUNCTION(kSdl, SDL_Keycode, SDL_GetKeyFromName, (const char * a0), (a0))
FH_LAZY_FUNCTION(kSdl, const char *, SDL_GetKeyName, (SDL_Keycode a0), (a0))
FH_LAZY_FUNCTION(kSdl, int, SDL_GetWindowDisplayMode, (SDL_Window * a0, SDL_DisplayMode * a1), (a0, a1))
FH_LAZY_FUNCTION(kSdl, int, SDL_InitSubSystem, (Uint32 a0), (a0))
FH_LAZY_FUNCTION(kSdl, SDL_bool, SDL_IsGameController, (int a0), (a0))
FH_LAZY_FUNCTION(kSdl, SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * a0), (a0))
FH_LAZY_FUNCTION(kSdl, int, SDL_PollEvent, (SDL_Event * a0), (a0))
FH_LAZY_FUNCTION(kSdl, void, SDL_QuitSubSystem, (Uint32 a0), (a0))
FH_LAZY_FUNCTION(kSdl, void, SDL_SetTextInputRect, (const SDL_Rect * a0), (a0))
FH_LAZY_FUNCTION(kSdl, void, SDL_StartTextInput, (), ())
FH_LAZY_FUNCTION(kSdl, void, SDL_StopTextInput, (), ())
FH_LAZY_FUNCTION(kSdl, int, SDL_WaitEventTimeout, (SDL_Event * a0, int a1), (a0, a1))
FH_LAZY_FUNCTION(kSdl, Uint32, SDL_WasInit, (Uint32 a0), (a0))
FH_LAZY_FUNCTION(kSdlTtf, int, TTF_FontAscent, (const TTF_Font * a0), (a0))
FH_LAZY_FUNCTION(kSdlTtf, int, TTF_FontLineSkip, (const TTF_Font * a0), (a0))
FH_LAZY_FUNCTION(kSdlTtf, int, TTF_GlyphIsProvided32, (TTF_Font * a0, Uint32 a1), (a0, a1))
FH_LAZY_FUNCTION(kSdlTtf, int, TTF_GlyphMetrics32, (TTF_Font * a0, Uint32 a1, int * a2, int * a3, int * a4, int * a5, int * a6), (a0, a1, a2, a3, a4, a5, a6))
FH_LAZY_FUNCTION(kSdlTtf, int, TTF_Init, (), ())
FH_LAZY_FUNCTION(kSdlTtf, TTF_Font *, TTF_OpenFontIndex, (const char * a0, int a1, long a2), (a0, a1, a2))
FH_LAZY_FUNCTION(kSdlTtf, SDL_Surface *, TTF_RenderGlyph32_Blended, (TTF_Font * a0, Uint32 a1, SDL_Color a2), (a0, a1, a2))
FH_LAZY_FUNCTION(kSdlTtf, void, TTF_SetFontHinting, (TTF_Font * a0, int a1), (a0, a1))
FH_LAZY_FUNCTION(kSdlTtf, void, TTF_SetFontStyle, (TTF_Font * a0, int a1), (a0, a1))
FH_LAZY_FUNCTION(kSdlTtf, int, TTF_WasInit, (), ())
FH_LAZY_FUNCTION(kCurl, void, curl_easy_cleanup, (CURL * a0), (a0))
FH_LAZY_FUNCTION(kCurl, char *, curl_easy_escape, (CURL * a0, const char * a1, int a2), (a0, a1, a2))
FH_LAZY_FUNCTION(kCurl, CURL *, curl_easy_init, (), ())
FH_LAZY_FUNCTION(kCurl, const char *, curl_easy_strerror, (CURLcode a0), (a0))
FH_LAZY_FUNCTION(kCurl, void, curl_free, (void * a0), (a0))
FH_LAZY_FUNCTION(kCurl, CURLcode, curl_global_init, (long a0), (a0))
FH_LAZY_FUNCTION(kCurl, CURLMcode, curl_multi_add_handle, (CURLM * a0, CURL * a1), (a0, a1))
FH_LAZY_FUNCTION(kCurl, CURLMcode, curl_multi_cleanup, (CURLM * a0), (a0))
FH_LAZY_FUNCTION(kCurl, CURLMsg *, curl_multi_info_read, (CURLM * a0, int * a1), (a0, a1))
FH_LAZY_FUNCTION(kCurl, CURLM *, curl_multi_init, (), ())
FH_LAZY_FUNCTION(kCurl, CURLMcode, curl_multi_perform, (CURLM * a0, int * a1), (a0, a1))
FH_LAZY_FUNCTION(kCurl, CURLMcode, curl_multi_remove_handle, (CURLM * a0, CURL * a1), (a0, a1))
FH_LAZY_FUNCTION(kGio, GDBusConnection *, g_bus_get_sync, (GBusType a0, GCancellable * a1, GError ** a2), (a0, a1, a2))
FH_LAZY_FUNCTION(kGio, void, g_cancellable_cancel, (GCancellable * a0), (a0))
FH_LAZY_FUNCTION(kGio, GCancellable *, g_cancellable_new, (), ())
FH_LAZY_FUNCTION(kGio, GVariant *, g_dbus_connection_call_sync, (GDBusConnection * a0, const gchar * a1, const gchar * a2, const gchar * a3, const gchar * a4, GVariant * a5, const GVariantType * a6, GDBusCallFlags a7, gint a8, GCancellable * a9, GError ** a10), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10))
FH_LAZY_FUNCTION(kGio, void, g_dbus_connection_set_exit_on_close, (GDBusConnection * a0, gboolean a1), (a0, a1))
FH_LAZY_FUNCTION(kGlib, void, g_error_free, (GError * a0), (a0))
FH_LAZY_FUNCTION(kGobject, void, g_object_unref, (gpointer a0), (a0))
FH_LAZY_FUNCTION(kGlib, void, g_variant_unref, (GVariant * a0), (a0))
FH_LAZY_FUNCTION(kSecret, void, secret_password_free, (gchar * a0), (a0))
FH_LAZY_FUNCTION(kGlib, GVariant *, g_variant_get_child_value, (GVariant * a0, gsize a1), (a0, a1))
FH_LAZY_FUNCTION(kGlib, gsize, g_variant_n_children, (GVariant * a0), (a0))
FH_LAZY_FUNCTION(kGlib, const gchar *, g_variant_get_string, (GVariant * a0, gsize * a1), (a0, a1))

// The functions with a variable argument list go to the library's va_list forms, as their own
// definitions do.

// The header's own signature ends its fixed arguments with an enum, which clang flags at va_start;
// libcurl's definition reads it the same way.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  // The pointer type keeps its "..." because the real function is variadic and must be called as
  // one. libcurl offers no public va_list form, so the argument is read here and passed on again.
  static const auto fn = lazy<CURLcode (*)(CURL*, CURLoption, ...)>(kCurl, "curl_easy_setopt");
  va_list ap;
  va_start(ap, option);
  // libcurl numbers its options in blocks of 10000 by argument type: longs from 0, object pointers
  // from 10000, function pointers from 20000, curl_off_t from 30000, blobs from 40000. CURLOPT_URL
  // is 10002, so it fails the first test, passes the second and is read as a pointer. The tests
  // must stay in ascending order. Callers must pass exactly the expected type, for example 1L and
  // not 1 for a long option, since va_arg converts nothing.
  CURLcode result;
  // The option's number tells the type of its one argument.
  if (option < CURLOPTTYPE_OBJECTPOINT) result = fn(curl, option, va_arg(ap, long));
  else if (option < CURLOPTTYPE_OFF_T) result = fn(curl, option, va_arg(ap, void*));  // objects and functions
  else if (option < CURLOPTTYPE_BLOB) result = fn(curl, option, va_arg(ap, curl_off_t));
  else result = fn(curl, option, va_arg(ap, void*));
  // The result is held in a variable so that va_end runs before the return on each branch.
  va_end(ap);
  return result;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// Collects the arguments and hands them to the va_list form. As with GLib's own function, the new
// value has a floating reference, which the function that consumes it usually takes over.
extern "C" GVariant* g_variant_new(const gchar* format, ...) {
  static const auto fn = lazy<decltype(&g_variant_new_va)>(kGlib, "g_variant_new_va");
  va_list ap;
  va_start(ap, format);
  // The null end pointer means the format must be one complete type with nothing after it. The
  // list goes by address because GLib advances it as it reads: "(ss)" takes two string pointers
  // from it.
  GVariant* v = fn(format, nullptr, &ap);
  va_end(ap);
  return v;
}

// The reverse of g_variant_new: the variable arguments are addresses that GLib fills from the
// value, so their number and types must fit the format. Nothing is returned.
extern "C" void g_variant_get(GVariant* value, const gchar* format, ...) {
  static const auto fn = lazy<decltype(&g_variant_get_va)>(kGlib, "g_variant_get_va");
  va_list ap;
  va_start(ap, format);
  fn(value, format, nullptr, &ap);
  va_end(ap);
}

namespace {

// The attributes after the fixed arguments, as a table (the caller unrefs it).
GHashTable* secretAttributes(const SecretSchema* schema, va_list ap) {
  // Reads name and value pairs until a null name, so callers must end their list with NULL. The
  // schema tells the type of each value. The list arrives by value and is used up here, so the
  // callers do nothing more with theirs than va_end. A null result means that no table was built.
  static const auto fn = lazy<decltype(&secret_attributes_buildv)>(kSecret, "secret_attributes_buildv");
  return fn(schema, ap);
}

// Looks the function up directly, as g_hash_table_unref has no forwarder in the list above.
// Releases the reference obtained from secretAttributes().
void unrefTable(GHashTable* table) {
  static const auto fn = lazy<decltype(&g_hash_table_unref)>(kGlib, "g_hash_table_unref");
  if (table) fn(table);
}

}  // namespace

// Turns the trailing attributes into a table and calls the libsecret form that takes one. The
// variable arguments start after error, the last fixed parameter.
extern "C" gboolean secret_password_store_sync(const SecretSchema* schema, const gchar* collection, const gchar* label,
                                               const gchar* password, GCancellable* cancellable, GError** error, ...) {
  static const auto fn = lazy<decltype(&secret_password_storev_sync)>(kSecret, "secret_password_storev_sync");
  va_list ap;
  va_start(ap, error);
  GHashTable* attributes = secretAttributes(schema, ap);
  va_end(ap);
  // Gives up before libsecret's store is called, leaving error untouched. FALSE therefore does not
  // guarantee that error was set.
  if (!attributes) return FALSE;
  const gboolean ok = fn(schema, attributes, collection, label, password, cancellable, error);
  // The store call is synchronous and has finished with the table by now. Its result was saved
  // first so that the table is released on success and failure alike.
  unrefTable(attributes);
  return ok;
}

// Works like the store function but returns the password found, which the caller owns and frees
// with secret_password_free. Null can mean no match, a failed lookup or attributes that gave no
// table; only a failed lookup is reported through error.
extern "C" gchar* secret_password_lookup_sync(const SecretSchema* schema, GCancellable* cancellable, GError** error, ...) {
  static const auto fn = lazy<decltype(&secret_password_lookupv_sync)>(kSecret, "secret_password_lookupv_sync");
  va_list ap;
  va_start(ap, error);
  GHashTable* attributes = secretAttributes(schema, ap);
  va_end(ap);
  if (!attributes) return nullptr;
  gchar* found = fn(schema, attributes, cancellable, error);
  // The password is a separate allocation, so it outlives the table of attributes used to find it.
  unrefTable(attributes);
  return found;
}

// Removes the passwords that match the attributes, by the same steps as the two functions above.
// FALSE also covers the case where nothing matched, so callers look at error to tell that from a
// failure.
extern "C" gboolean secret_password_clear_sync(const SecretSchema* schema, GCancellable* cancellable, GError** error, ...) {
  static const auto fn = lazy<decltype(&secret_password_clearv_sync)>(kSecret, "secret_password_clearv_sync");
  va_list ap;
  va_start(ap, error);
  GHashTable* attributes = secretAttributes(schema, ap);
  va_end(ap);
  if (!attributes) return FALSE;
  const gboolean ok = fn(schema, attributes, cancellable, error);
  unrefTable(attributes);
  return ok;
}
