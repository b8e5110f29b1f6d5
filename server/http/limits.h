#pragma once
// Every size and time limit of the HTTP layer, in one place.
#include <chrono>
#include <cstddef>

namespace tavelo::http {

/// Largest JSON request body. A company record with two long terms documents,
/// or a logo as base64, fits well inside it.
inline constexpr std::size_t MAX_JSON_BODY_BYTES = 2'097'152;

/// Largest attachment upload, and so the largest body any route accepts.
inline constexpr std::size_t MAX_UPLOAD_BYTES = 20'971'520;

/// A refused body is still read and thrown away up to this size, so that the
/// client gets its 413 answer instead of a reset connection and the
/// connection stays usable. Past it the connection is closed.
inline constexpr std::size_t MAX_DRAINED_BYTES = MAX_UPLOAD_BYTES;

// The request line (and so the URI) and each header line are bounded by the
// HTTP library's own constants: 8,192 bytes each.

/// How long one read or write on a socket may stall before the connection is
/// dropped. It bounds a slow client's hold on a worker thread per read.
inline constexpr std::chrono::seconds READ_TIMEOUT{10};
inline constexpr std::chrono::seconds WRITE_TIMEOUT{10};

/// An idle keep-alive connection is closed after this long.
inline constexpr std::chrono::seconds KEEP_ALIVE_TIMEOUT{5};
/// Requests served on one connection before it is closed, so that a few
/// busy clients cannot hold every worker thread for ever.
inline constexpr std::size_t KEEP_ALIVE_MAX_REQUESTS = 100;

/// Worker threads. Each open connection holds one while it is served or kept
/// alive, so this is sized for several desktop clients with a few connections
/// each rather than for the two processor cores.
inline constexpr std::size_t WORKER_THREADS = 16;

/// Pending connections the kernel queues before the server accepts them.
inline constexpr int LISTEN_BACKLOG = 128;

} // namespace tavelo::http
