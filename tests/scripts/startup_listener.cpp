// Prints each startup-notification message sent to the root window of
// DISPLAY, one line each, as a launcher would receive it: "ready" first,
// once it listens.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : XCB_ATOM_NONE;
}

}  // namespace

int main() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // The messages go to the root window's property-change listeners.
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
  std::printf("ready\n");
  std::fflush(stdout);
  // A message comes in pieces of 20 bytes and ends at its NUL.
  std::string text;
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
      if (message->type == begin) text.clear();
      if (message->format == 8 && (message->type == begin || message->type == more)) {
        const char* piece = reinterpret_cast<const char*>(message->data.data8);
        const size_t length = strnlen(piece, 20);
        text.append(piece, length);
        if (length < 20) {
          std::printf("%s\n", text.c_str());
          std::fflush(stdout);
        }
      }
    }
    std::free(event);
  }
  xcb_disconnect(c);
  return 0;
}
