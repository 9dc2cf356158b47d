#pragma once
// The login screen: fetches the server list, shows it, connects the TCP client to the chosen
// server, installs the client's event handlers, sends the login and, on success, remembers the
// account, the server and (in the credential store) the code, then shows the main menu. It also
// offers an offline button. Template "Prefabs/Layers/LoginLayer"; one list entry is a copy of the
// template named by demo_serverItem.
#include <memory>
#include <string>

#include "engine/core/reflect.h"
#include "game/net/protocol/ServerConfigData.h"
#include "game/shell/LayerBase.h"

namespace fh {
class Atlas;
class InputField;
}  // namespace fh

class LoginLayer : public LayerBase {
  FH_COMPONENT(LoginLayer, LayerBase)

public:
  static inline fh::Ref<LoginLayer> s_instance;

  fh::Ref<fh::GameObject> loginPanel;
  fh::Ref<fh::GameObject> registerPanel;
  fh::Ref<fh::InputField> text_login_phone;  // the account (a phone number)
  fh::Ref<fh::InputField> text_login_code;   // the code, sent as the password
  fh::Ref<fh::GameObject> serverList;        // the list panel
  fh::Ref<fh::GameObject> serverListContent; // parent of the entries
  fh::Ref<fh::GameObject> curServer;         // children "img_state", "text_name", "text_state"
  // Template of one list entry (children "img_state" and "text_name", and a button).
  std::string demo_serverItem = "Prefabs/Commons/ServerItem";

  std::shared_ptr<fh::Atlas> atlas_login;
  ServerConfigData curServerConfigData;
  bool hasCurServer = false;
  bool isTryConnectServer = false;  // a reconnection to the chosen server is pending

  void setCurServer(const ServerConfigData& server);
  // Reconnects to the chosen server after a server change; otherwise nothing.
  void connectServer();
  void onNetEvent(const std::string& data);
  void loginSuccess();

  void onClickChangeServer();
  void onClickOffline();
  void onClickLogin();
  void onClickToRegister();
  void onClickGetPhoneCode();
  // Hides the server list without changing the server (its close button).
  void onClickCloseServerList();

  void onCreated() override;

  static void reflect(fh::Reflect<LoginLayer>& r);

private:
  void onServerList(const std::string& text);
};
