// Starts every part of the server from its configuration and serves until SIGINT or SIGTERM.
#pragma once

#include "app/config.h"

namespace velora {

// The process exit code.
int run_server(const Config& config);

}  // namespace velora
