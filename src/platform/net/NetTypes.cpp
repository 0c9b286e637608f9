// Plain data of the room client: names of the disconnect causes.
#include "platform/net/NetTypes.h"

namespace engine {

// Returns a string literal for each cause, so the pointer stays valid for the whole run and the
// caller frees nothing. The switch has no default, which lets a compiler warn when a new cause has
// no case.
const char* ToString(EDisconnectCause cause) {
  switch (cause) {
    case EDisconnectCause::None:
      return "None";
    case EDisconnectCause::ExceptionOnConnect:
      return "ExceptionOnConnect";
    case EDisconnectCause::Exception:
      return "Exception";
    case EDisconnectCause::ServerTimeout:
      return "ServerTimeout";
    case EDisconnectCause::ClientTimeout:
      return "ClientTimeout";
    case EDisconnectCause::DisconnectByServer:
      return "DisconnectByServer";
    case EDisconnectCause::DisconnectByServerLogic:
      return "DisconnectByServerLogic";
    case EDisconnectCause::DisconnectByClientLogic:
      return "DisconnectByClientLogic";
    case EDisconnectCause::MaxUsersReached:
      return "MaxUsersReached";
    case EDisconnectCause::ProtocolMismatch:
      return "ProtocolMismatch";
    case EDisconnectCause::InvalidRegion:
      return "InvalidRegion";
  }
  // Reached by a value outside the enumerators, such as 200 cast to the enum.
  return "Unknown";
}

}  // namespace engine
