// A scripted server for byte-exact protocol tests: a loopback listener on an ephemeral
// port that, on the first connection it accepts, plays a script of reads and writes
// and records exactly what it received.
//
//   ScriptedPeer peer;
//   peer.ReadFrame().SendFrame("1~~6.0").ReadFrame().SendFrame("1~~42");
//   peer.Start();
//   ConnectDescr* cd = nqrConnect("127.0.0.1", peer.port());
//   ...
//   ASSERT_TRUE(peer.WaitDone());
//   EXPECT_EQ(peer.frames()[1], "nqsSomething~~x");
//
// After the script the peer keeps recording whatever else arrives until the client
// closes (so "nothing more was sent" can be checked with WaitClosed and stream()).
// Connections after the first are counted and closed at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qorv::testing {

// The ten-digit frame of `body` ("%010d" length, then the body).
std::string Frame(std::string_view body);

class ScriptedPeer {
 public:
  // Binds 127.0.0.1 on an ephemeral port and listens; clients may connect at once.
  ScriptedPeer();
  // Stops the peer: closes every socket and joins the thread.
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  int port() const { return port_; }

  // Script steps, played in order once Start() is called.
  ScriptedPeer& ReadFrame();                        // one frame; its body goes to frames()
  ScriptedPeer& ReadRaw(size_t count);              // `count` raw bytes; they go to raws()
  ScriptedPeer& SendFrame(std::string_view body);   // header and body in one send
  ScriptedPeer& SendRaw(std::string_view bytes);    // bytes as given (bad headers, events)
  ScriptedPeer& Run(std::function<void()> action);  // runs on the peer's thread
  ScriptedPeer& WaitRelease();                      // holds until Release() is called
  ScriptedPeer& Close();                            // closes the connection; script ends

  // Accepts the first connection and plays the script on its own thread.
  void Start();
  // Lets one WaitRelease step (now or later) go on.
  void Release();

  // True once the script has been played to its end (false on time-out or failure).
  bool WaitDone(int timeoutMs = 5000);
  // True once the client has closed the first connection (or the script closed it).
  bool WaitClosed(int timeoutMs = 5000);

  std::vector<std::string> frames() const;           // bodies read by ReadFrame, in order
  std::vector<std::string> raws() const;             // bytes read by ReadRaw, in order
  std::string stream() const;                        // every byte received on the first connection
  int accepted() const { return accepted_.load(); }  // connections accepted so far
  std::string error() const;                         // what went wrong in the script, "" if nothing

 private:
  struct Step {
    enum Kind { kReadFrame, kReadRaw, kSend, kRun, kWaitRelease, kClose };
    explicit Step(Kind k, size_t n = 0, std::string b = {}, std::function<void()> a = {})
        : kind(k), count(n), bytes(std::move(b)), action(std::move(a)) {}
    Kind kind;
    size_t count;
    std::string bytes;
    std::function<void()> action;
  };

  void Play();
  bool PlayStep(int fd, const Step& step);
  bool ReadExactly(int fd, size_t count, std::string& out);
  void Drain(int fd);
  void Fail(std::string why);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> connection_{-1};
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::vector<Step> script_;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> frames_;
  std::vector<std::string> raws_;
  std::string stream_;
  std::string error_;
  int releases_ = 0;
  bool done_ = false;
  bool closed_ = false;
};

}  // namespace qorv::testing
