/*
 * Opens a second xcb connection beside Qt's and uses it to read window-manager properties, window
 * attributes, geometry and the pointer, to send client messages to the root window, to inject key
 * and pointer input through XTEST, to grab pixels and to create windows. Each query sends a
 * request, waits for the reply and hands the malloc'd reply to Take, so it is freed on every
 * return. A null reply gives an empty or (-1, -1) result rather than an exception. The input and
 * message methods flush before returning, so their requests have left when the call ends. Windows
 * made by OpenOtherWindow are kept in own_ and destroyed by the destructor before it disconnects.
 */
#include "xserver/x_probe.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace plenvu {

namespace {

// xcb replies are allocated with malloc and must be released with free; binding that to scope
// frees them on early returns too.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> Take(T* reply) {
  // A null reply makes an empty pointer, which callers test before reading fields.
  return Reply<T>(reply, &std::free);
}

}  // namespace

XProbe::XProbe() {
  // With a null display name xcb reads $DISPLAY.
  c_ = xcb_connect(nullptr, nullptr);
  // xcb_connect returns a connection object even when it fails, so failure is detected here rather
  // than by a null check.
  if (xcb_connection_has_error(c_)) throw std::runtime_error("no X server on $DISPLAY");
  // Only the first screen's root is kept; every later translation and root query is relative to
  // it.
  root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

XProbe::~XProbe() {
  // Only windows this probe created are destroyed; Qt's windows are left alone.
  for (xcb_window_t w : own_) xcb_destroy_window(c_, w);
  // Sends the destroy requests before the connection closes.
  xcb_flush(c_);
  xcb_disconnect(c_);
}

xcb_window_t XProbe::Id(const QWidget& window) { return xcb_window_t(window.winId()); }

void XProbe::SyncQt() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) throw std::runtime_error("Qt does not run on xcb");
  xcb_connection_t* qt = x11->connection();
  // A round trip on Qt's own connection: the server answers only after handling every earlier
  // request on that connection. The reply is discarded, because only the wait matters. Using c_
  // would not do, since ordering holds per connection.
  std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
}

xcb_atom_t XProbe::Atom(const std::string& name) {
  // only_if_exists is 0, so the server creates the atom when it is absent; only a failed request
  // yields NONE.
  auto r = Take(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(name.size()), name.c_str()), nullptr));
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string XProbe::AtomName(xcb_atom_t atom) {
  auto r = Take(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atom), nullptr));
  if (!r) return {};
  // The name in the reply is not NUL-terminated, so its length comes from the reply.
  return std::string(xcb_get_atom_name_name(r.get()), std::size_t(xcb_get_atom_name_name_length(r.get())));
}

std::vector<uint32_t> XProbe::Property(xcb_window_t window, const std::string& name, xcb_atom_t type) {
  // Reads from offset 0 and at most 1024 32-bit items, so a longer property is cut off. When the
  // stored type differs from `type`, the server sends no value, and the vector comes out empty.
  auto r = Take(xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, Atom(name), type, 0, 1024), nullptr));
  // A missing property has format 0; only 32-bit properties are decoded.
  if (!r || r->format != 32) return {};
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  // The value length is in bytes, so for example 3 items are 12 bytes, and 12 / 4 gives 3.
  return std::vector<uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

int XProbe::WmState(xcb_window_t window) {
  // The property's type is the WM_STATE atom itself; its first field is the state, and no property
  // reads as 0.
  const std::vector<uint32_t> v = Property(window, "WM_STATE", Atom("WM_STATE"));
  return v.empty() ? 0 : int(v[0]);
}

bool XProbe::Viewable(xcb_window_t window) {
  auto r = Take(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
  return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::vector<std::string> XProbe::NetWmState(xcb_window_t window) {
  std::vector<std::string> names;
  // Each atom costs one more round trip to fetch its name.
  for (uint32_t a : Property(window, "_NET_WM_STATE", XCB_ATOM_ATOM)) names.push_back(AtomName(a));
  return names;
}

std::vector<std::string> XProbe::WindowType(xcb_window_t window) {
  std::vector<std::string> names;
  for (uint32_t a : Property(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM)) names.push_back(AtomName(a));
  return names;
}

xcb_window_t XProbe::TransientFor(xcb_window_t window) {
  const std::vector<uint32_t> v = Property(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
  return v.empty() ? 0 : v[0];
}

std::vector<xcb_window_t> XProbe::Stacking() {
  const std::vector<uint32_t> v = Property(root_, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
  return {v.begin(), v.end()};
}

QRect XProbe::FrameRect(xcb_window_t window) {
  auto g = Take(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
  // Translating the window's (0, 0) to the root gives its inner top-left on screen. The geometry's
  // x and y are relative to the parent, so only its size is used.
  auto t = Take(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
  if (!g || !t) return {};
  QRect r(t->dst_x, t->dst_y, g->width, g->height);
  const std::vector<uint32_t> e = Property(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);  // left right top bottom
  // Example: a 100x50 window at (10, 30) with extents {1, 1, 20, 1} becomes x 9, y 10, width 102,
  // height 71.
  if (e.size() == 4) r.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
  return r;
}

QPoint XProbe::Origin(xcb_window_t window) {
  auto t = Take(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
  return t ? QPoint(t->dst_x, t->dst_y) : QPoint(-1, -1);
}

QRect XProbe::WorkArea() {
  const std::vector<uint32_t> v = Property(root_, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
  if (v.size() < 4) return {};
  // _NET_WORKAREA holds x, y, width and height per desktop; only the first four numbers are used.
  return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
}

QPoint XProbe::Pointer() {
  auto r = Take(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
  return r ? QPoint(r->root_x, r->root_y) : QPoint(-1, -1);
}

void XProbe::SendToRoot(xcb_window_t window, const std::string& message, std::vector<uint32_t> data) {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = window;
  e.type = Atom(message);
  // At most five 32-bit items fit. Extra values are dropped, and the missing ones stay 0 from the
  // value-initialised event.
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.data.data32[i] = data[i];
  // propagate is 0, so the event goes to the clients that selected substructure redirect or notify
  // on the root, the window manager among them.
  xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&e));
  xcb_flush(c_);
}

void XProbe::Minimise(xcb_window_t window) {
  // WM_CHANGE_STATE with 3 is the ICCCM request to iconify.
  SendToRoot(window, "WM_CHANGE_STATE", {3 /* IconicState */});
}

void XProbe::Activate(xcb_window_t window) {
  // The third item is the requester's active window; 0 means none.
  SendToRoot(window, "_NET_ACTIVE_WINDOW", {2 /* from a pager or taskbar */, XCB_CURRENT_TIME, 0});
}

xcb_keycode_t XProbe::KeycodeOf(uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c_);
  // The keycode range comes from the connection setup; for example 8 to 255 gives a count of 248.
  const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
  auto r = Take(xcb_get_keyboard_mapping_reply(
      c_, xcb_get_keyboard_mapping(c_, xcb_keycode_t(first), uint8_t(count)), nullptr));
  if (!r) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
  const int per = r->keysyms_per_keycode;
  // Each keycode owns `per` consecutive keysyms, one per level. The lowest keycode listing the
  // keysym at any level wins. Keycode 0 is below min_keycode, so 0 can mean none.
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < per; ++i)
      if (syms[k * per + i] == keysym) return xcb_keycode_t(first + k);
  return 0;
}

void XProbe::Key(uint32_t keysym) {
  const xcb_keycode_t code = KeycodeOf(keysym);
  if (!code) throw std::runtime_error("no key for keysym " + std::to_string(keysym));
  // No modifier is pressed here, so the key arrives with whatever modifiers the server already has
  // down.
  xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c_);
}

void XProbe::Click(QPoint screen, int button) {
  MovePointer(screen);
  Press(button);
  Release(button);
}

void XProbe::MovePointer(QPoint screen) {
  // Detail 0 means absolute motion: the coordinates are taken on the root window.
  xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(screen.x()), int16_t(screen.y()), 0);
  xcb_flush(c_);
}

void XProbe::Press(int button) {
  xcb_test_fake_input(c_, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c_);
}

void XProbe::QueueDrag(QPoint from, QPoint to, int button, int steps, int step_ms) {
  xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(from.x()), int16_t(from.y()), 0);
  // In XTEST the time field is a delay in milliseconds before the event is processed. With steps
  // 10 and step_ms 30, the press comes at 30 ms, the moves from 60 to 330 ms, and the release at
  // 420 ms.
  xcb_test_fake_input(c_, XCB_BUTTON_PRESS, uint8_t(button), uint32_t(step_ms), XCB_NONE, 0, 0, 0);
  for (int i = 1; i <= steps; ++i) {
    // The last move, i == steps, lands exactly on `to`. From (0, 0) to (100, 0) in 3 steps gives
    // 33, 67, 100. With steps 0 there are no moves, and the press and release both happen at
    // `from`.
    const QPoint p = from + (to - from) * i / steps;
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, uint32_t(step_ms), root_, int16_t(p.x()), int16_t(p.y()), 0);
  }
  xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, uint8_t(button), uint32_t(step_ms * 3), XCB_NONE, 0, 0, 0);
  xcb_flush(c_);
}

void XProbe::Release(int button) {
  xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c_);
}

QImage XProbe::Grab(xcb_window_t window) {
  auto g = Take(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
  if (!g) return {};
  auto r = Take(xcb_get_image_reply(
      c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, g->width, g->height, ~0u), nullptr));
  if (!r || (r->depth != 24 && r->depth != 32)) return {};
  const int bytes = xcb_get_image_data_length(r.get());
  // Requires 4 bytes per pixel with no row padding; a 100x50 window needs 20000 bytes. The QImage
  // built next only wraps the reply's buffer, so copy() gives it its own pixels before the reply
  // is freed on return.
  if (bytes < int(g->width) * g->height * 4) return {};
  // 32 bits per pixel, blue first: the memory layout of QImage::Format_RGB32.
  return QImage(xcb_get_image_data(r.get()), g->width, g->height, g->width * 4, QImage::Format_RGB32).copy();
}

xcb_window_t XProbe::OpenOtherWindow(QRect rect, const std::string& title) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  // The id is allocated on the client side before the window exists.
  const xcb_window_t w = xcb_generate_id(c_);
  // A white background, so the server paints the window without any drawing from this client.
  const uint32_t values[] = {screen->white_pixel};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                    uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL, values);
  // The title is stored as 8-bit STRING data of title.size() bytes, without a terminator.
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                      title.c_str());
  xcb_map_window(c_, w);
  xcb_flush(c_);
  // Recorded so that the destructor destroys it.
  own_.push_back(w);
  return w;
}

}  // namespace plenvu
