// The console host beside what it stands on, in the same run:
// - the answer to a list request for a node of 10,000 children (request parsed on the
//   UI thread, rows asked of the nodes, JSON text out) beside serializing the same rows
//   to JSON straight from a vector;
// - a command from the page through the WebSocket and the UI thread to a node, with
//   the node's redraw pushed back, beside a raw WebSocket echo of the same text on the
//   same loopback (and, to show where the time goes, the host's web server echoing
//   through its UI thread).
#include <benchmark/benchmark.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "peers/console/host/console.h"
#include "peers/console/host/node.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/host/web/web_console.h"
#include "peers/console/host/web/web_server.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using nlohmann::json;

constexpr int kRows = 10000;
constexpr int kRedrawCommand = 100;

// A node with a name, a size and a comment as its three list columns.
class BenchNode : public COstrelTreeListItem {
 public:
  BenchNode(std::string name, long size) : name_(std::move(name)), size_(size) {}
  int GetTreeViewInfo(treeListViewInfo*& info, int) override {
    cell_ = {1, 1, name_, 0};
    info = &cell_;
    return 1;
  }
  int GetListViewInfo(treeListViewInfo*& info, int column, int) override {
    cell_ = {2, 2, column == 1 ? name_ : column == 2 ? std::to_string(size_) : "a comment", 0};
    info = &cell_;
    return 1;
  }
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths, std::vector<int>& formats,
                  std::vector<int>& ids) override {
    names = {"Name", "Size", "Comment"};
    widths = {200, 90, 260};
    formats = {0, 1, 0};
    ids = {1, 2, 3};
    return 3;
  }
  int GetItems(int) override {
    if (GetState() & kChildrenWanted) {
      for (int i = 0; i < children_; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "row %05d", i);
        AddChild(std::make_unique<BenchNode>(name, i * 17L));
      }
      ClearState(kChildrenWanted);
      SetState(kChildrenBuilt);
    }
    return 1;
  }
  int Command(COstrelTLItemList&, int command, int, void*) override {
    if (command != kRedrawCommand) return 0;
    ++size_;
    SetInvalid();
    InvokeRefresh();
    return 1;
  }
  int GetImageListOffset() override { return 0; }
  std::string GetPluginName() override { return "Bench"; }
  void* GetResourceHandle() override { return nullptr; }
  std::string GetMessageHelpFile() override { return ""; }
  std::string GetHelpFile() override { return ""; }
  std::string GetPluginCaption(int) override { return "Bench"; }

  int children_ = 0;

 private:
  std::string name_;
  long size_;
  treeListViewInfo cell_;
};

// A host with the web front end on loopback: its UI loop on a thread of its own. The
// root's first child has kRows children.
struct BenchHost {
  BenchHost() {
    OstrelWebServer::Options options;
    options.token = OstrelNewToken();
    web = std::make_unique<OstrelWebConsole>(
        loop, [this](const std::string& text) { server->Broadcast(text); }, options.token, "");
    server = std::make_unique<OstrelWebServer>(
        options, [](const std::string&, OstrelWebServer::Respond respond) { respond({404, "text/plain", ""}); },
        [this](const std::string& text, OstrelWebServer::Reply reply) { web->OnMessage(text, std::move(reply)); });
    console = std::make_unique<OstrelConsole>(loop, *web);
    auto root = std::make_unique<BenchNode>("Bench", 0);
    auto big = std::make_unique<BenchNode>("Big list", 0);
    big->children_ = kRows;
    list = big.get();
    root->AddChild(std::move(big));
    root->ClearState(COstrelTreeListItem::kChildrenWanted);
    console->SetRoot(std::move(root));
    web->Attach(*console, "Bench");
    std::string error;
    if (!server->Start(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    ui = std::thread([this] { loop.Run(); });
  }
  ~BenchHost() {
    loop.Quit();
    ui.join();
    server->Stop();
  }

  OstrelUiLoop loop;
  std::unique_ptr<OstrelWebConsole> web;
  std::unique_ptr<OstrelWebServer> server;
  std::unique_ptr<OstrelConsole> console;
  BenchNode* list = nullptr;
  std::thread ui;
};

BenchHost& Host() {
  static BenchHost host;
  return host;
}

void BM_HostListAnswer(benchmark::State& state) {
  BenchHost& host = Host();
  std::string request = json{{"rid", 1}, {"op", "list"}, {"node", host.list->Handle()}}.dump();
  size_t bytes = 0;
  for (auto _ : state) {
    std::promise<std::string> answer;
    host.web->OnMessage(request, [&answer](std::string text) { answer.set_value(std::move(text)); });
    bytes = answer.get_future().get().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HostListAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows, kept in a vector and serialized as the list answer shapes them.
void BM_RawRowsJson(benchmark::State& state) {
  struct Row {
    unsigned long handle;
    std::string name, size, comment;
  };
  std::vector<Row> rows;
  for (int i = 0; i < kRows; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "row %05d", i);
    rows.push_back({static_cast<unsigned long>(i + 1000), name, std::to_string(i * 17L), "a comment"});
  }
  size_t bytes = 0;
  for (auto _ : state) {
    json out = json::array();
    for (const Row& row : rows) {
      out.push_back({{"h", row.handle}, {"icon", 2}, {"cells", {row.name, row.size, row.comment}},
                     {"kids", false}});
    }
    json answer;
    answer["reply"] = 1;
    answer["result"]["rows"] = std::move(out);
    bytes = answer.dump().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RawRowsJson)->Unit(benchmark::kMillisecond)->UseRealTime();

// A WebSocket client as the page is: our Origin and the token's cookie.
struct Client {
  Client(unsigned short port, const std::string& token) : socket(io) {
    tcp::resolver resolver(io);
    net::connect(socket.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    socket.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
      request.set(beast::http::field::cookie, "ostrel_token=" + token);
      request.set(beast::http::field::origin, "http://127.0.0.1:" + std::to_string(port));
    }));
    socket.handshake("127.0.0.1:" + std::to_string(port), "/ws");
    socket.text(true);
  }
  std::string Read() {
    buffer.clear();
    socket.read(buffer);
    return beast::buffers_to_string(buffer.data());
  }
  net::io_context io;
  websocket::stream<tcp::socket> socket;
  beast::flat_buffer buffer;
};

void BM_HostCommandRoundTrip(benchmark::State& state) {
  BenchHost& host = Host();
  Client client(host.server->Port(), host.server->Token());
  COstrelTreeListItem* target = host.list->ChildCount() ? host.list->Child(0) : host.list;
  std::string request = json{{"rid", 7}, {"op", "command"}, {"nodes", {target->Handle()}},
                             {"command", kRedrawCommand}}.dump();
  for (auto _ : state) {
    client.socket.write(net::buffer(request));
    // The command's answer and the node's redraw, in either order.
    bool answered = false, redrawn = false;
    while (!answered || !redrawn) {
      std::string message = client.Read();
      answered = answered || message.find("\"reply\":7") != std::string::npos;
      redrawn = redrawn || message.find("\"push\":\"refresh\"") != std::string::npos;
    }
  }
}
BENCHMARK(BM_HostCommandRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Where the round trip's time goes: the host's own web server and UI thread, with a
// message handler that sends the text straight back from the UI thread.
void BM_HostEchoThroughUiThread(benchmark::State& state) {
  OstrelUiLoop loop;
  OstrelWebServer::Options options;
  options.token = OstrelNewToken();
  OstrelWebServer server(
      options, [](const std::string&, OstrelWebServer::Respond respond) { respond({404, "text/plain", ""}); },
      [&loop](const std::string& text, OstrelWebServer::Reply reply) {
        loop.Post([text, reply = std::move(reply)] { reply(text); });
      });
  std::string error;
  if (!server.Start(error)) std::abort();
  std::thread ui([&loop] { loop.Run(); });
  {
    Client client(server.Port(), server.Token());
    std::string request = json{{"rid", 7}, {"op", "command"}, {"nodes", {12345}},
                               {"command", kRedrawCommand}}.dump();
    for (auto _ : state) {
      client.socket.write(net::buffer(request));
      benchmark::DoNotOptimize(client.Read());
    }
  }
  loop.Quit();
  ui.join();
  server.Stop();
}
BENCHMARK(BM_HostEchoThroughUiThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A raw WebSocket server that sends every message back, on a thread of its own.
struct EchoServer {
  EchoServer() : acceptor(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
    thread = std::thread([this] {
      tcp::socket socket(io);
      acceptor.accept(socket);
      websocket::stream<tcp::socket> ws(std::move(socket));
      ws.accept();
      beast::flat_buffer buffer;
      beast::error_code error;
      for (;;) {
        ws.read(buffer, error);
        if (error) break;
        ws.text(ws.got_text());
        ws.write(buffer.data(), error);
        if (error) break;
        buffer.clear();
      }
    });
  }
  ~EchoServer() { thread.join(); }
  net::io_context io;
  tcp::acceptor acceptor;
  std::thread thread;
};

void BM_RawWebSocketEcho(benchmark::State& state) {
  EchoServer echo;
  {
    Client client(echo.acceptor.local_endpoint().port(), "");
    std::string request = json{{"rid", 7}, {"op", "command"}, {"nodes", {12345}},
                               {"command", kRedrawCommand}}.dump();
    for (auto _ : state) {
      client.socket.write(net::buffer(request));
      benchmark::DoNotOptimize(client.Read());
    }
    client.socket.close(websocket::close_code::normal);
  }
}
BENCHMARK(BM_RawWebSocketEcho)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
