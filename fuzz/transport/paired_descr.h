// A connection descriptor whose server is the other end of a socket pair: the bytes
// a fuzz input gives are what "the server" sends, all at once, followed by the end of
// the stream. What the client sends is read and dropped. Uses the transport's static
// build (the hidden queue functions).
#pragma once

#include <string>
#include <string_view>
#include <thread>

#include "transport/descriptor.h"

namespace fuzz {

class PairedDescr {
 public:
  // Lists a new connected descriptor (server version "11.1") in the ServerQueue and
  // starts playing `serverBytes`.
  explicit PairedDescr(std::string serverBytes);
  // Removes the descriptor when it is still listed, and stops the peer.
  ~PairedDescr();

  ConnectDescr* cd() const { return cd_; }

 private:
  ConnectDescr* cd_;
  int peer_ = -1;
  std::thread writer_;
  std::thread reader_;
};

// The frame of `body`, as a server sends it.
std::string Frame(std::string_view body);

// Aborts unless the descriptor's fixed-size texts are terminated within their arrays
// (ASan cannot see an overrun from one field into the next).
void CheckTexts(const ConnectDescr* cd);

}  // namespace fuzz
