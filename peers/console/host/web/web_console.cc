/*
 * Connects the console host to a browser. Requests come in as JSON text over the WebSocket, and
 * HTTP paths arrive from the server thread; both are posted onto the UI loop, dispatched by their
 * "op" to the attached console, and answered through the given callback. Frontend notifications
 * become JSON pushes sent through send_. List-shaped answers are built as raw JSON text rather
 * than json values, and window changes are coalesced into one push per loop turn. Attach must come
 * before requests are served: Handle and Serve use console_ directly, while only Navigated and
 * OutputViewChanged test it for null.
 */
#include "peers/console/host/web/web_console.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "peers/console/host/host_services.h"
#include "peers/console/host/output_view.h"
#include "peers/console/host/report_html.h"
#include "peers/console/host/web/journal_json.h"
#include "peers/console/host/web/list_text.h"
#include "peers/console/host/web/window_json.h"
#include "platform/file_util.h"
#include "platform/paths.h"

using nlohmann::json;

namespace {

// Used both for paths that match nothing and for files that cannot be read, so the browser cannot
// tell the two apart.
OstrelWebServer::Response NotFound() { return {404, "text/plain", "Not found\n"}; }

// A file the shell "opened": a report's XML is shown as the HTML its stylesheet makes
// (or a page that says why it cannot be), anything else as it is. Either way with the
// pane's restrictions.
OstrelWebServer::Response Document(const std::string& file) {
  OstrelWebServer::Response response;
  // The server sends the pane's Content-Security-Policy for responses with this flag instead of
  // the application's.
  response.pane = true;
  // The last four characters, lowercased, so "Report.XML" counts as a report; a name of four
  // characters or fewer gets "" and is read as a plain file.
  std::string extension = file.size() > 4 ? file.substr(file.size() - 4) : "";
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".xml") {
    std::string error;
    response.contentType = "text/html; charset=utf-8";
    // A failed render still answers with HTML, with status 500, so the pane shows the reason
    // instead of a blank frame.
    if (!OstrelRenderReport(file, response.body, error)) {
      response.status = 500;
      response.body = OstrelReportErrorPage(platform::BaseName(file), error);
    }
    return response;
  }
  // Any other file is read whole, and its type is guessed from its extension.
  if (!platform::ReadWholeFile(file, response.body)) return NotFound();
  response.contentType = OstrelMimeType(file);
  return response;
}

// The pane's script: window.external for the page's links, and the page's
// "Name=Value" lines placed into the elements of those ids. Page templates make links
// of elements with an onclick; the script makes those reachable with Tab and pressed
// with Enter or Space, as links are. An element marked data-scroll-to (what a page
// link just opened further down) is scrolled into view once placed.
std::string PaneScript(const std::vector<std::string>& lines) {
  std::string data = json(lines).dump(-1, ' ', true);
  // Keep the data inside its script element whatever the values hold.
  for (size_t pos = 0; (pos = data.find("</", pos)) != std::string::npos; pos += 3) {
    // For example "</script>" becomes "<\/script>", which JavaScript still reads as the same
    // string; stepping pos by 3 skips past the inserted text.
    data.replace(pos, 2, "<\\/");
  }
  // Each line is split at its first '=', so a value may itself contain '='. Lines without '=' and
  // ids with no element are skipped. The value is assigned as innerHTML, so it is markup. Elements
  // that are already focusable (links with href, buttons, form controls) are left as they are.
  return "<script>(function(){var lines=" + data +
         ";window.external={ItemCommand:function(id){parent.postMessage({ostrel:'command',id:id},'*');},"
         "NavigateTo:function(p){parent.postMessage({ostrel:'navigate',path:String(p)},'*');}};"
         "function place(){lines.forEach(function(l){var i=l.indexOf('=');if(i<0)return;"
         "var e=document.getElementById(l.slice(0,i));if(e)e.innerHTML=l.slice(i+1);});"
         "document.querySelectorAll('[onclick]').forEach(function(e){"
         "if(e.matches('a[href],button,input,select,textarea'))return;"
         "if(!e.hasAttribute('tabindex'))e.tabIndex=0;if(!e.hasAttribute('role'))e.setAttribute('role','link');"
         "e.addEventListener('keydown',function(k){if(k.key==='Enter'||k.key===' '){k.preventDefault();e.click();}});});"
         "var t=document.querySelector('[data-scroll-to]');if(t)t.scrollIntoView({block:'start'});}"
         "if(document.readyState==='loading')document.addEventListener('DOMContentLoaded',place);"
         "else place();})();</script>";
}

// Gives `page`'s <html> element the language tag `lang`, replacing any the page names: a
// plug-in's template is filled from its resources, so its text is in the resource language
// whatever the template was written with.
void TagLanguage(std::string& page, const std::string& lang) {
  // Only the first "<html" is handled; a page without one is left unchanged.
  size_t html = page.find("<html");
  if (html == std::string::npos) return;
  size_t end = page.find('>', html);
  if (end == std::string::npos) return;
  // The search is limited to the tag's own text, from "<html" up to its '>', and `at` is relative
  // to `html`.
  size_t at = page.substr(html, end - html).find(" lang=");
  if (at != std::string::npos) {
    // Skips the six characters of " lang=".
    size_t value = html + at + 6;
    bool quoted = page[value] == '"' || page[value] == '\'';
    // A quoted value ends at the matching quote, an unquoted one at whitespace or '>'.
    size_t close = quoted ? page.find(page[value], value + 1) : page.find_first_of(" \t\r\n>", value);
    // A value running past the tag's '>' leaves the page untouched; no tag is added either.
    if (close == std::string::npos || close > end) return;
    // Removes the space, the attribute and its closing quote: for `<html lang="en">`, html=0,
    // at=5, close=14, so ten characters go and `<html>` remains.
    page.erase(html + at, close + (quoted ? 1 : 0) - (html + at));
  }
  // Inserted right after "<html", ahead of any other attributes.
  page.insert(html + 5, " lang=\"" + lang + "\"");
}

// Recursive: each submenu nests under "items", which is an empty array for a plain item.
json MenuJson(const OstrelMenu& menu) {
  json items = json::array();
  for (const OstrelMenuItem& item : menu) {
    items.push_back({{"command", item.command}, {"text", item.text}, {"enabled", item.enabled},
                     {"checked", item.checked}, {"items", MenuJson(item.items)}});
  }
  return items;
}

}  // namespace

OstrelWebConsole::OstrelWebConsole(OstrelUiLoop& loop, std::function<void(const std::string&)> send,
                                   std::string token, std::string webRoot)
    : loop_(loop), send_(std::move(send)), token_(std::move(token)), webRoot_(std::move(webRoot)) {
  // A change may be made on a report worker's thread: pushes leave from the UI thread.
  OstrelSetJournalListeners(
      [this](const OstrelEventRecord& r) {
        // The record is turned into JSON on the calling thread, and only the copy travels to the
        // UI loop.
        loop_.Post([this, entry = OstrelEventJson(r)] { Push({{"push", "history"}, {"entry", entry}}); });
      },
      [this](const OstrelAuditRecord& r) {
        loop_.Post([this, entry = OstrelAuditJson(r)] { Push({{"push", "audit"}, {"entry", entry}}); });
      });
}

// Matching ignores case: "deu" becomes "DEU" and gives "de". Any other value, the empty string
// included, gives "en".
void OstrelWebConsole::SetLanguage(const std::string& language) {
  static const std::map<std::string, std::string> kTags = {
      {"DEU", "de"}, {"DES", "de"}, {"DEA", "de"}, {"FRA", "fr"}, {"JPN", "ja"}};
  std::string upper = language;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = kTags.find(upper);
  lang_ = it != kTags.end() ? it->second : "en";
}

// Clears the journal callbacks, which capture this, so later records no longer reach the destroyed
// object.
OstrelWebConsole::~OstrelWebConsole() { OstrelSetJournalListeners(nullptr, nullptr); }

void OstrelWebConsole::OnMessage(const std::string& text, OstrelWebServer::Reply reply) {
  // The text is copied into the task; parsing and all work happen on the UI thread.
  loop_.Post([this, text, reply = std::move(reply)] {
    json answer;
    try {
      // A parse error throws before "reply" is set, so that answer carries only "error" and no
      // rid.
      json request = json::parse(text);
      // The browser matches answers to requests by this rid, which is 0 when the request has none.
      answer["reply"] = request.value("rid", 0);
      // The lists are written as text, the rest of the answer around them.
      std::string written = TextAnswer(request);
      if (!written.empty()) {
        // The rid is dumped and the already-written result text is spliced in without being parsed
        // again.
        reply("{\"reply\":" + answer["reply"].dump() + ",\"result\":" + written + "}");
        return;
      }
      // Reached only when TextAnswer gives "", i.e. for every op it does not write itself.
      answer["result"] = Handle(request);
    } catch (const std::exception& e) {
      // Any std::exception, such as a vanished node, an unknown op or a wrong value type, becomes
      // an error answer with the request's rid.
      answer["error"] = e.what();
    }
    // The replace handler substitutes invalid UTF-8 in strings instead of letting dump throw.
    reply(answer.dump(-1, ' ', false, json::error_handler_t::replace));
  });
}

void OstrelWebConsole::OnHttp(const std::string& path, OstrelWebServer::Respond respond) {
  // Post returning false means the loop takes no more work, so the answer is given at once on the
  // server thread.
  bool posted = loop_.Post([this, path, respond] { respond(Serve(path)); });
  if (!posted) respond({503, "text/plain", "The console is closing\n"});
}

COstrelTreeListItem* OstrelWebConsole::NodeOf(const json& request, const char* key) {
  // The handle is read from `key`, or 0 when absent; a null lookup becomes an exception that
  // OnMessage reports as an error.
  COstrelTreeListItem* node = OstrelConsole::FindHandle(request.value(key, 0UL));
  if (!node) throw std::runtime_error("The item no longer exists.");
  return node;
}

COstrelTLItemList OstrelWebConsole::NodesOf(const json& request, const char* key) {
  COstrelTLItemList nodes;
  // Handles that no longer resolve are dropped: [5, 9] with 9 gone gives just node 5. The call
  // throws only when none remain.
  for (unsigned long handle : request.value(key, std::vector<unsigned long>{})) {
    if (COstrelTreeListItem* node = OstrelConsole::FindHandle(handle)) nodes.push_back(node);
  }
  if (nodes.empty()) throw std::runtime_error("The items no longer exist.");
  return nodes;
}

std::string OstrelWebConsole::TextAnswer(const json& request) {
  // Only "list", "listrows" and "select" with "menu" are written here; "" sends OnMessage on to
  // Handle.
  const std::string op = request.value("op", "");
  const size_t first = request.value("first", 0UL);
  if (op == "list") return ListText(NodeOf(request), first);
  if (op == "listrows") {
    COstrelTreeListItem* node = NodeOf(request);
    // Children are loaded before rows are read; "from" and "count" default to 0.
    console_->EnsureChildren(node);
    return OstrelListRowsText(node, request.value("from", 0UL), request.value("count", 0UL));
  }
  if (op != "select" || !request.contains("menu")) return "";
  // A selection answered with the node's menu bar and list: one round trip, and neither
  // is asked of the node before its selection has ended (selecting a server may first
  // ask for its password).
  json result = Handle(request);
  COstrelTreeListItem* node = NodeOf(request);
  result["menu"] = MenuJson(console_->Menu(node, request.value("menu", "app")));
  std::string text = result.dump(-1, ' ', false, json::error_handler_t::replace);
  // This relies on the dump of an object ending in '}': {"path":"a","page":null,"menu":[]} loses
  // its brace and gets ,"list":[...]} appended.
  text.pop_back();  // its closing brace: the list follows
  return text + ",\"list\":" + ListText(node, first) + "}";
}

json OstrelWebConsole::NodeJson(COstrelTreeListItem* node) {
  treeListViewInfo* info = nullptr;
  // Info may stay null, in which case the text is "" and the icon is 0; "kids" tells the tree
  // whether the node can be expanded.
  node->GetTreeViewInfo(info, 0);
  return {{"h", node->Handle()}, {"text", info ? info->text : ""}, {"icon", info ? info->image : 0},
          {"kids", node->HasTreeItems() != 0}, {"path", node->Id()}};
}

std::string OstrelWebConsole::ListText(COstrelTreeListItem* node, size_t first) {
  // Children are loaded on demand before the list is written.
  console_->EnsureChildren(node);
  return OstrelListText(node, first);
}

json OstrelWebConsole::PageJson(COstrelTreeListItem* node) {
  htmlViewInfo* info = nullptr;
  // Null when the node has no page, so the browser shows none.
  if (!node->GetHtmlViewInfo(info, COstrelTreeListItem::kNodePage) || !info || info->page.empty()) {
    return nullptr;
  }
  // For example, token "t", handle 12 and page "dir/node.htm" give "/pane/t/12/node.htm", which
  // the server maps back to ServePane.
  return "/pane/" + token_ + "/" + std::to_string(node->Handle()) + "/" +
         platform::BaseName(info->page);
}

json OstrelWebConsole::OutputJson() {
  COstrelOutputView* view = console_->OutputView();
  // "shown" and "caption" are always present; "columns" and "rows" only when an output view
  // exists.
  json out = {{"shown", console_->OutputShown()}, {"caption", console_->OutputCaption()}};
  if (view) {
    json columns = json::array();
    for (const auto& column : view->columns) {
      columns.push_back({{"caption", column.caption}, {"width", column.width}});
    }
    out["columns"] = columns;
    out["rows"] = view->rows;
  }
  return out;
}

json OstrelWebConsole::Handle(const json& request) {
  const std::string op = request.value("op", "");
  // The first request of a page: caption, language, root node (or null) and the selected node's
  // path ("" when nothing is selected).
  if (op == "hello") {
    COstrelTreeListItem* root = console_->Root();
    COstrelTreeListItem* selected = console_->Selected();
    return {{"caption", caption_}, {"lang", lang_}, {"root", root ? NodeJson(root) : json(nullptr)},
            {"selected", selected ? selected->Id() : ""}, {"output", OutputJson()}};
  }
  if (op == "children") {
    COstrelTreeListItem* node = NodeOf(request);
    // Unlike the list ops, a failure to load the children is reported here as an error.
    if (!console_->EnsureChildren(node)) throw std::runtime_error("The items cannot be read.");
    json nodes = json::array();
    for (size_t i = 0; i < node->ChildCount(); ++i) {
      // Only children whose own HasTreeItems is nonzero are sent to the tree.
      if (node->Child(i)->HasTreeItems()) nodes.push_back(NodeJson(node->Child(i)));
    }
    return {{"nodes", nodes}};
  }
  // Direct callers of Handle get the list parsed back into json; OnMessage answers "list" through
  // TextAnswer before reaching here.
  if (op == "list") return json::parse(ListText(NodeOf(request)));
  if (op == "search") {
    // The search box: the root node answers for the whole tree.
    COstrelTreeListItem* root = console_->Root();
    std::vector<OstrelSearchHit> hits;
    // Defaults to 50 and is capped at 500: a request for 2000 gets 500.
    const size_t limit = std::min<size_t>(request.value("limit", 50), 500);  // a list, not a dump
    json out = json::array();
    // With no root there are 0 searches and no hits; "searches" reports whether any search ran.
    int searches = root ? root->Search(request.value("query", ""), limit, hits) : 0;
    for (const OstrelSearchHit& hit : hits) {
      out.push_back({{"text", hit.text}, {"kind", hit.kind}, {"where", hit.where}, {"path", hit.path}});
    }
    return {{"searches", searches != 0}, {"hits", out}};
  }
  if (op == "resolve") {
    // A path from the address bar: the chain of nodes from the root to it.
    COstrelTreeListItem* node = console_->FindPath(request.value("path", ""));
    // An unknown path answers null rather than an error.
    if (!node) return nullptr;
    json chain = json::array();
    // Walking up the parents and inserting each at the front yields the chain root first and the
    // node last.
    for (COstrelTreeListItem* n = node; n; n = n->GetParent()) chain.insert(chain.begin(), NodeJson(n));
    return chain;
  }
  if (op == "select") {
    COstrelTreeListItem* node = NodeOf(request);
    console_->Select(node);
    return {{"path", node->Id()}, {"page", PageJson(node)}};
  }
  if (op == "listselect") {
    // The list's selection: its first row's page, or the tree node's when none is left.
    COstrelTreeListItem* shown = console_->Selected();
    // An absent or empty "nodes" keeps the tree's selected node as the one shown; otherwise the
    // first node that still exists is shown.
    if (!request.value("nodes", json::array()).empty()) {
      COstrelTLItemList nodes = NodesOf(request);
      console_->SelectInList(nodes);
      shown = nodes.front();
    }
    // Null when neither the list nor the tree has a selection.
    if (!shown) return nullptr;
    return {{"h", shown->Handle()}, {"page", PageJson(shown)}};
  }
  if (op == "page") return {{"page", PageJson(NodeOf(request))}};
  if (op == "menu") return MenuJson(console_->Menu(NodeOf(request), request.value("which", "app")));
  if (op == "command") {
    COstrelTLItemList nodes = NodesOf(request);
    // The command id defaults to 0; "handled" tells the browser whether the console took it.
    return {{"handled", console_->RunCommand(nodes, request.value("command", 0))}};
  }
  if (op == "pageCommand") {
    COstrelTLItemList nodes;
    // A command raised from a pane applies to the single node whose page sent it.
    nodes.push_back(NodeOf(request));
    return {{"handled", console_->RunCommand(nodes, request.value("command", 0))}};
  }
  if (op == "navigate") return {{"ok", console_->NavigateTo(request.value("path", ""))}};
  // The mode defaults to 3 when the request gives none.
  if (op == "viewmode") return {{"ok", NodeOf(request)->SetViewMode(request.value("mode", 3)) != 0}};
  if (op == "rename") return {{"ok", console_->Rename(NodeOf(request), request.value("name", ""))}};
  if (op == "drop") {
    COstrelTLItemList nodes = NodesOf(request);
    // The sources are resolved first, then the "target" node.
    return {{"ok", console_->DropOn(NodeOf(request, "target"), nodes, request.value("operation", 2))}};
  }
  if (op == "clip") {
    COstrelTLItemList nodes = NodesOf(request);
    return {{"ok", console_->PutOnClipboard(nodes, request.value("operation", kOstrelClipCopy))}};
  }
  if (op == "window") {
    OstrelWindow* window = OstrelWindow::Find(request.value("window", 0UL));
    if (!window) throw std::runtime_error("The window is closed.");
    return {{"ok", OstrelApplyWindowInput(*window, request)}};
  }
  if (op == "output") return OutputJson();
  // Both journals use one writer, keyed by the op's name.
  if (op == "history" || op == "audit") return OstrelJournalJson(op);
  throw std::runtime_error("unknown request " + op);
}

OstrelWebServer::Response OstrelWebConsole::Serve(const std::string& path) {
  // ".." anywhere in the path is refused, whatever its prefix.
  if (path.find("..") != std::string::npos) return NotFound();
  if (path.rfind("/pane/", 0) == 0) return ServePane(path.substr(6));
  if (path.rfind("/open/", 0) == 0) {
    // strtoul takes the leading digits; a non-number gives 0, which never matches because ids
    // start at 1.
    auto it = documents_.find(std::strtoul(path.c_str() + 6, nullptr, 10));
    if (it == documents_.end()) return NotFound();
    return Document(it->second);
  }
  if (path == "/audit.csv") {
    // The whole audit trail is read and converted on each request.
    return {200, "text/csv; charset=utf-8", OstrelAuditCsv(OstrelReadAudit())};
  }
  if (path.rfind("/icons/", 0) == 0) {
    // "/icons/<size>/<index>": the picture the plug-in put at that index.
    int size = std::atoi(path.c_str() + 7);
    size_t slash = path.find('/', 7);
    if (slash == std::string::npos) return NotFound();
    std::string file = console_->Image(size, std::atoi(path.c_str() + slash + 1));
    OstrelWebServer::Response response;
    // A name containing '/' is used as a full path; a bare name is looked up in webRoot/icons.
    std::string local = file.find('/') != std::string::npos ? file : webRoot_ + "/icons/" + file;
    if (file.empty() || !platform::ReadWholeFile(local, response.body)) return NotFound();
    response.contentType = OstrelMimeType(local);
    return response;
  }
  return NotFound();
}

OstrelWebServer::Response OstrelWebConsole::ServePane(const std::string& rest) {
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return NotFound();
  COstrelTreeListItem* node = OstrelConsole::FindHandle(std::strtoul(rest.c_str(), nullptr, 10));
  htmlViewInfo* info = nullptr;
  if (!node || !node->GetHtmlViewInfo(info, COstrelTreeListItem::kNodePage) || !info) {
    return NotFound();
  }
  // Only the page template's folder is served: the template and its pictures.
  std::string page = platform::LocalPath(info->page);
  std::string file = rest.substr(slash + 1);
  OstrelWebServer::Response response;
  response.pane = true;
  // Only the template itself gets the language tag and the script; other files are sent as they
  // are.
  if (file == platform::BaseName(page)) {
    if (!platform::ReadWholeFile(page, response.body)) return NotFound();
    TagLanguage(response.body, lang_);
    std::string script = PaneScript(info->lines);
    size_t body = response.body.rfind("</body>");
    // The script goes before the last "</body>", or at the end when the page has none.
    response.body.insert(body == std::string::npos ? response.body.size() : body, script);
    return response;
  }
  // Other names are resolved against the template's folder; Serve has already refused "..".
  std::string local = platform::LocalPath(platform::DirName(page) + "/" + file);
  if (!platform::ReadWholeFile(local, response.body)) return NotFound();
  response.contentType = OstrelMimeType(local);
  return response;
}

void OstrelWebConsole::Push(const json& message) {
  // The replace handler keeps invalid UTF-8 in host strings from throwing inside dump.
  send_(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void OstrelWebConsole::Refreshed(const OstrelChanges& changes) {
  // The change sets are forwarded as they are; the browser decides what to redraw.
  Push({{"push", "refresh"}, {"cells", changes.cells}, {"lists", changes.lists},
        {"pages", changes.pages}, {"removed", changes.removed}});
}

void OstrelWebConsole::Navigated(const std::string& path) {
  COstrelTreeListItem* node = console_ ? console_->Selected() : nullptr;
  // Handle 0 stands for no selection, including before Attach.
  Push({{"push", "navigated"}, {"path", path}, {"h", node ? node->Handle() : 0}});
}

void OstrelWebConsole::ViewInvalidated(int flags) { Push({{"push", "view"}, {"flags", flags}}); }

void OstrelWebConsole::OutputViewChanged() {
  if (console_) Push({{"push", "output"}, {"output", OutputJson()}});
}

void OstrelWebConsole::WindowOpened(OstrelWindow& window) {
  // The open push carries the full window, so a change still pending for it is dropped.
  dirtyWindows_.erase(window.WindowId());
  Push({{"push", "window"}, {"event", "open"}, {"window", OstrelWindowToJson(window)}});
}

void OstrelWebConsole::WindowChanged(OstrelWindow& window) {
  // A handler often changes several controls at once: one push after it returns.
  dirtyWindows_.insert(window.WindowId());
  // At most one flush is queued. flushPosted_ takes Post's result, so a post that fails leaves it
  // false and the next change tries again.
  if (!flushPosted_) flushPosted_ = loop_.Post([this] { FlushWindows(); });
  // A progress loop lets only already-queued input through: it sends at once.
  if (window.WindowKind() == OstrelWindow::Kind::kProgress) FlushWindows();
}

void OstrelWebConsole::FlushWindows() {
  flushPosted_ = false;
  std::set<unsigned long> dirty;
  // Swapping empties the member first, so changes made while pushing collect for a later flush.
  dirty.swap(dirtyWindows_);
  for (unsigned long id : dirty) {
    // Windows closed since they were marked are skipped.
    if (OstrelWindow* window = OstrelWindow::Find(id)) {
      Push({{"push", "window"}, {"event", "change"}, {"window", OstrelWindowToJson(*window)}});
    }
  }
}

void OstrelWebConsole::WindowClosed(OstrelWindow& window) {
  // No change push can follow the close for this window.
  dirtyWindows_.erase(window.WindowId());
  Push({{"push", "window"}, {"event", "close"}, {"id", window.WindowId()},
        {"result", window.Result()}});
}

void OstrelWebConsole::Busy(bool busy) { Push({{"push", "busy"}, {"busy", busy}}); }

void OstrelWebConsole::OpenDocument(const std::string& path) {
  // Ids start at 1 and grow, so opening the same path twice gives two ids; each keeps resolving
  // through documents_.
  unsigned long id = nextDocument_++;
  documents_[id] = path;
  // The token in the URL lets the server accept the request by its path prefix alone.
  Push({{"push", "document"}, {"url", "/open/" + token_ + "/" + std::to_string(id)},
        {"name", platform::BaseName(path)}});
}
