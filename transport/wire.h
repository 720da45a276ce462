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
