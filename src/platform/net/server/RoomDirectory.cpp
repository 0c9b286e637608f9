// What the room servers behind one region share: the network an address counts in.
#include "platform/net/server/RoomDirectory.h"

#include <algorithm>

namespace engine::netserver {

std::string NetworkOf(const std::string& host) {
  if (host.find(':') == std::string::npos) {
    size_t last = host.rfind('.');
    return (last == std::string::npos ? host : host.substr(0, last)) + ".0/24";
  }
  // IPv6: the first three groups; those that "::" leaves out are zeros.
  const std::string head = host.substr(0, host.find("::"));
  std::string network;
  size_t at = 0;
  for (int group = 0; group < 3; ++group) {
    std::string text = "0";
    if (at < head.size()) {
      size_t end = std::min(head.find(':', at), head.size());
      text = head.substr(at, end - at);
      at = end + 1;
    }
    network += text + ":";
  }
  return network + ":/48";
}

}  // namespace engine::netserver
