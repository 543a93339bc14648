// One client connection from accept to close: reads requests within the limits, hands each
// complete request to a request thread, writes the reply, and waits for the next.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <string>
#include <vector>

#include "http/address_slots.h"
#include "http/router.h"
#include "http/server.h"
#include "http/static_files.h"

namespace velora {

struct ConnectionContext {
  const Router& router;
  HttpLimits limits;
  StaticFiles* files;  // the served application tree; null when none is served
  std::string application_csp;
  std::vector<std::string> trusted_proxies;
};

// Serves the socket until it closes, on the event loop the socket belongs to, which also runs
// its requests; the connection keeps itself alive through its operations.
void serve_connection(boost::asio::ip::tcp::socket socket, AddressSlots::Slot slot,
                      std::string remote_address, const ConnectionContext& context);
// Answers 429 and closes: the address already holds its share of connections.
void refuse_connection(boost::asio::ip::tcp::socket socket, std::string remote_address,
                       const ConnectionContext& context);

}  // namespace velora
