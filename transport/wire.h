// The socket side of a connection: whole sends, framed messages and raw bytes. Every
// failure raises NqrpcException (with a Windows socket code) or ProtocolFailure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "transport/descriptor.h"

namespace nqrpc {

// Largest piece of a frame body asked of one recv.
inline constexpr size_t kBodyPiece = 2023;

// Sends every byte of `data` on cd's request socket.
void SendAll(ConnectDescr* cd, const void* data, size_t size);

// Sends up to `count` bytes of the open file `fileFd`, from its current offset, straight
// from the file cache (no copy through the process). Returns the bytes sent, 0 at the
// end of the file, or -1 when the kernel could not or the connection is TLS (the
// caller then reads and sends the rest itself, which tells a file error from a
// socket error).
long SendFromFile(ConnectDescr* cd, int fileFd, size_t count);

// Sends `text` as one frame in one buffer. Nothing for an empty text or an unlisted
// descriptor.
void SendFramed(ConnectDescr* cd, std::string_view text);

// Sends `frame`, whose first ten bytes are room for the header and the rest the text,
// as one frame: the header is written in place. Nothing for an empty text or an
// unlisted descriptor.
void SendFrameBuffer(ConnectDescr* cd, std::string& frame);

// Receives one frame's body into `out`. An unlisted descriptor gives "" (trace line,
// no exception). A bad header shuts the connection down and raises ProtocolFailure.
void ReceiveFramed(ConnectDescr* cd, std::string& out);

// Receives exactly `size` raw bytes into `data`, in recvs of at most `piece` bytes.
void ReceiveRaw(ConnectDescr* cd, char* data, size_t size, size_t piece);

}  // namespace nqrpc
