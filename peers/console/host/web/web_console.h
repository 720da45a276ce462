// The web front end: pushes what the host shows to the browser over the WebSocket,
// and answers the browser's requests on the UI thread. Requests are JSON
// {"rid": n, "op": ..., ...}; answers {"reply": n, "result": ...} or {"reply": n,
// "error": text}; pushes {"push": kind, ...}.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "peers/console/host/console.h"
#include "peers/console/host/frontend.h"
#include "peers/console/host/web/web_server.h"

class OstrelWebConsole : public OstrelFrontend {
 public:
  // `send` broadcasts a push to every open page; `token` builds the pane's URLs;
  // `webRoot` holds the front end's files (icons among them).
  OstrelWebConsole(OstrelUiLoop& loop, std::function<void(const std::string&)> send,
                   std::string token, std::string webRoot);
  ~OstrelWebConsole() override;
  OstrelWebConsole(const OstrelWebConsole&) = delete;
  OstrelWebConsole& operator=(const OstrelWebConsole&) = delete;
  void Attach(OstrelConsole& console, std::string caption) {
    console_ = &console;
    caption_ = std::move(caption);
  }

  // The three letters of the plug-in's resource language ("DEU"): the pages and the
  // pane's templates then carry its language tag ("de"); English without one.
  void SetLanguage(const std::string& language);
  const std::string& LanguageTag() const { return lang_; }

  // Server handlers, called on the server's thread: the work is posted to the UI thread.
  void OnMessage(const std::string& text, OstrelWebServer::Reply reply);
  void OnHttp(const std::string& path, OstrelWebServer::Respond respond);

  // Answers one request; on the UI thread. Throws std::exception for a bad request.
  nlohmann::json Handle(const nlohmann::json& request);
  // Serves "/pane/<node>/<file>", "/open/<id>", "/icons/<size>/<index>" and
  // "/audit.csv" (the audit trail); UI thread.
  OstrelWebServer::Response Serve(const std::string& path);

  // OstrelFrontend
  void Refreshed(const OstrelChanges& changes) override;
  void Navigated(const std::string& path) override;
  void ViewInvalidated(int flags) override;
  void OutputViewChanged() override;
  void WindowOpened(OstrelWindow& window) override;
  void WindowChanged(OstrelWindow& window) override;
  void WindowClosed(OstrelWindow& window) override;
  void Busy(bool busy) override;
  void OpenDocument(const std::string& path) override;

  // The JSON text of a node's list, as the "list" request answers: all rows, or with
  // `first` > 0 the first rows only (see OstrelListText).
  std::string ListText(COstrelTreeListItem* node, size_t first = 0);

 private:
  void Push(const nlohmann::json& message);
  // The result of a request answered as JSON text ("list", "listrows", and "select"
  // with "menu", which brings the menu bar and the list); "" for the others.
  std::string TextAnswer(const nlohmann::json& request);
  void FlushWindows();
  COstrelTreeListItem* NodeOf(const nlohmann::json& request, const char* key = "node");
  COstrelTLItemList NodesOf(const nlohmann::json& request, const char* key = "nodes");
  nlohmann::json NodeJson(COstrelTreeListItem* node);
  nlohmann::json PageJson(COstrelTreeListItem* node);
  nlohmann::json OutputJson();
  OstrelWebServer::Response ServePane(const std::string& rest);

  OstrelUiLoop& loop_;
  std::function<void(const std::string&)> send_;
  std::string token_, webRoot_, caption_;
  std::string lang_ = "en";
  OstrelConsole* console_ = nullptr;
  std::set<unsigned long> dirtyWindows_;
  bool flushPosted_ = false;
  std::map<unsigned long, std::string> documents_;
  unsigned long nextDocument_ = 1;
};
