#pragma once
// Starting and stopping the server: data folder, database, migrations, first
// administrator, routes, listener, and a clean stop on SIGINT or SIGTERM.
#include "app/config.h"

#include <cstdio>

namespace tavelo::app {

/// Runs the server until SIGINT or SIGTERM. Returns the process exit code.
/// Messages for the operator go to `out`; problems and the access log to `err`.
int run(const Config& config, std::FILE* out, std::FILE* err);

} // namespace tavelo::app
