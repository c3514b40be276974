/*
 * Finds another process's window on the X display and asks it to close, over a connection of its
 * own. The constructor connects and keeps the root window, FindWindow goes through the root's
 * children comparing process id and title, and RequestClose sends its message to the window id
 * found. Apart from that message, each request waits for its reply, and a failed one shows up as
 * an empty pointer.
 */
#include "tests/app/XcbWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace vesk::test {
namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they must be released with
// free and not with delete.
template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
TReply<T> Reply(T* reply) {
  return TReply<T>(reply, &std::free);
}

}  // namespace

TXcbWindows::TXcbWindows() {
  fConnection = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even when it fails, and that object must be released too. The
  // destructor does not run when the constructor throws, so it is done here.
  if (xcb_connection_has_error(fConnection)) {
    xcb_disconnect(fConnection);
    throw std::runtime_error("Cannot connect to the X display \"" +
                             std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") +
                             "\"; ./scripts/test starts Xvfb when none is set.");
  }
  fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
}

TXcbWindows::~TXcbWindows() {
  xcb_disconnect(fConnection);
}

std::uint32_t TXcbWindows::Atom(const char* name) {
  // The 0 asks the server to create the atom if it does not exist yet, so a name nobody has used
  // still gets an id.
  const auto reply = Reply(xcb_intern_atom_reply(
      fConnection,
      xcb_intern_atom(fConnection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  if (!reply) throw std::runtime_error(std::string("Cannot look up the X atom ") + name);
  return reply->atom;
}

std::optional<std::string> TXcbWindows::Property(std::uint32_t window, std::uint32_t property,
                                                 std::uint32_t type) {
  // The length is counted in units of four bytes, so up to 4096 bytes are read and a longer value
  // is cut off.
  const auto reply = Reply(xcb_get_property_reply(
      fConnection, xcb_get_property(fConnection, 0, window, property, type, 0, 1024), nullptr));
  // A property the window does not have comes back as a reply of type 0, so the type check covers
  // that case as well.
  if (!reply || reply->type != type) return std::nullopt;
  const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// A window that vanishes while it is looked at (the program's start-up windows come and go) only
// gives no reply: it is passed over, and the caller looks again until its time is up.
std::optional<std::uint32_t> TXcbWindows::FindWindow(std::int64_t processId,
                                                     const std::string& title) {
  const std::uint32_t pidAtom = Atom("_NET_WM_PID");
  const std::uint32_t nameAtom = Atom("_NET_WM_NAME");
  const std::uint32_t utf8 = Atom("UTF8_STRING");
  const auto tree =
      Reply(xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, fRoot), nullptr));
  if (!tree) return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const xcb_window_t window = children[i];
    const auto attributes = Reply(xcb_get_window_attributes_reply(
        fConnection, xcb_get_window_attributes(fConnection, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    const std::optional<std::string> pid = Property(window, pidAtom, XCB_ATOM_CARDINAL);
    std::uint32_t owner = 0;
    // Checked before the copy, so memcpy never reads past a shorter value.
    if (!pid || pid->size() != sizeof owner) continue;
    std::memcpy(&owner, pid->data(), sizeof owner);
    // A window without a readable title gives nullopt, which equals no string, not even an empty
    // one.
    if (owner == processId && Property(window, nameAtom, utf8) == title) return window;
  }
  return std::nullopt;
}

void TXcbWindows::RequestClose(std::uint32_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom("WM_PROTOCOLS");
  event.data.data32[0] = Atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window.
  xcb_send_event(fConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  // Requests are buffered and no reply is awaited here, so without the flush the message could
  // stay unsent.
  xcb_flush(fConnection);
}

}  // namespace vesk::test
