/*
 * Draws the service's pictures in code, so no image files are needed. A PNG name selects a size
 * and hue, promotion() computes each pixel, and encodePng() packs the rows into compressed,
 * checksummed chunks. Finished PNGs stay in a cache for the life of the process, while the one SVG
 * is assembled as text on each call.
 */
#include "SandboxImages.h"

#include <boost/beast/zlib/deflate_stream.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

namespace sandbox {
namespace {

struct Artwork {
  int width;
  int height;
  unsigned hue;  // the base colour, 0xRRGGBB
};

// 420 x 608 is the pop-up's frame, 170 x 182 its side entry, 180 x 180 a banner page, 520 x 160
// the picture inside a notice.
const std::map<std::string, Artwork, std::less<>>& artworks() {
  // std::less<> lets a string_view be looked up without building a string first.
  static const std::map<std::string, Artwork, std::less<>> all = {
      {"popup.png", {420, 608, 0x2F6BFF}},     {"popup-left.png", {170, 182, 0x2F6BFF}},
      {"banner-1.png", {180, 180, 0x12A37A}}, {"banner-2.png", {180, 180, 0xF08A24}},
      {"banner-3.png", {180, 180, 0x7B4DE0}}, {"notice-maintenance.png", {520, 160, 0x0086FF}}};
  return all;
}

unsigned channel(unsigned colour, int shift) { return (colour >> shift) & 0xFF; }

// Blends each colour channel separately. With an amount from 0 to 1 a channel stays within 0 to
// 255 and cannot spill into its neighbour: 0x2F6BFF mixed with white by 0.55 gives 161, 188 and
// 255, that is 0xA1BCFF.
unsigned mix(unsigned from, unsigned to, double amount) {
  unsigned out = 0;
  for (int shift : {16, 8, 0}) {
    // The conversion to double comes before the subtraction, since an unsigned difference would
    // wrap around when the target channel is darker.
    const double value = channel(from, shift) + (static_cast<double>(channel(to, shift)) - channel(from, shift)) * amount;
    out |= static_cast<unsigned>(std::lround(value)) << shift;
  }
  return out;
}

bool inRoundedBox(double x, double y, double left, double top, double right, double bottom, double radius) {
  if (x < left || x > right || y < top || y > bottom) return false;
  // The clamped point is the nearest one in the box shrunk by the radius. Along the straight edges
  // this leaves the plain box test in charge; near a corner it is the centre of the corner's
  // circle, so the distance test rounds the corner off. The box must be at least twice the radius
  // in width and height to keep the clamp bounds in order.
  const double cx = std::clamp(x, left + radius, right - radius);
  const double cy = std::clamp(y, top + radius, bottom - radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// A promotion card: a gradient from the hue to a lighter tone, two soft circles, three white
// bars where a headline and its lines would stand, and a white pill-shaped button.
unsigned promotion(int x, int y, int width, int height, unsigned hue) {
  const double u = static_cast<double>(x) / width;
  const double v = static_cast<double>(y) / height;
  unsigned colour = mix(hue, mix(hue, 0xFFFFFF, 0.55), v);
  // Scaling by height / width expresses both distances in picture widths, which keeps the circles
  // round on tall or wide pictures. The limit 0.16 is a squared radius of 0.4, or 168 pixels at a
  // width of 420.
  const double dx1 = u - 0.85, dy1 = (v - 0.12) * height / width;
  if (dx1 * dx1 + dy1 * dy1 < 0.16) colour = mix(colour, 0xFFFFFF, 0.18);
  const double dx2 = u - 0.1, dy2 = (v - 0.7) * height / width;
  if (dx2 * dx2 + dy2 * dy2 < 0.06) colour = mix(colour, 0xFFFFFF, 0.12);
  const double w = width, h = height;
  // Small pictures get the minimum: 160 x 0.03 is 4.8, so 6 is used, while a height of 608 gives
  // 18.24.
  const double barHeight = std::max(6.0, h * 0.03);
  if (inRoundedBox(x, y, w * 0.1, h * 0.14, w * 0.78, h * 0.14 + barHeight * 1.6, barHeight * 0.8)) return 0xFFFFFF;
  if (inRoundedBox(x, y, w * 0.1, h * 0.26, w * 0.62, h * 0.26 + barHeight, barHeight / 2)) {
    // A quarter of the background colour shows through, so these bars look fainter than the
    // headline bar.
    return mix(colour, 0xFFFFFF, 0.75);
  }
  if (inRoundedBox(x, y, w * 0.1, h * 0.32, w * 0.5, h * 0.32 + barHeight, barHeight / 2)) {
    return mix(colour, 0xFFFFFF, 0.75);
  }
  if (inRoundedBox(x, y, w * 0.2, h * 0.8, w * 0.8, h * 0.8 + h * 0.08, h * 0.04)) return 0xFFFFFF;
  return colour;
}

// The CRC-32 that PNG requires, taken a byte at a time from a table built on the first call. The
// inversions at the start and end are part of the standard; "123456789" gives 0xCBF43926.
std::uint32_t crc32(const std::string& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Both sums are reduced at every byte, so each fits the 16 bits it gets in the result. Empty input
// gives 1, and "a" gives 98 in both halves, 0x00620062.
std::uint32_t adler32(const std::string& bytes) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void putBigEndian(std::string& out, std::uint32_t value) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, whereas the checksum covers type and data; mixing these up
// makes readers reject the picture. Empty data is valid, as IEND shows.
void putChunk(std::string& out, const char* type, const std::string& data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  putBigEndian(out, crc32(typed));
}

// A zlib stream: header, raw deflate, Adler-32 of the input.
std::string zlibCompress(const std::string& raw) {
  namespace zlib = boost::beast::zlib;
  zlib::deflate_stream stream;
  stream.reset(6, 15, 8, zlib::Strategy::normal);
  // A single finishing write has to take the whole input, so the buffer is sized for the worst
  // case and cut to the bytes written afterwards.
  std::string compressed(stream.upper_bound(raw.size()) + 64, '\0');
  zlib::z_params params;
  params.next_in = raw.data();
  params.avail_in = raw.size();
  params.next_out = compressed.data();
  params.avail_out = compressed.size();
  boost::system::error_code ec;
  stream.write(params, zlib::Flush::finish, ec);
  compressed.resize(params.total_out);
  // The deflate stream writes no header of its own. These two bytes announce deflate with a 32 KB
  // window, which agrees with the 15 window bits set above.
  std::string out("\x78\x9C", 2);
  out += compressed;
  putBigEndian(out, adler32(raw));
  return out;
}

// A PNG of width x height RGB pixels, each pixel(x, y, width, height, hue) as 0xRRGGBB.
std::string encodePng(int width, int height, unsigned (*pixel)(int, int, int, int, unsigned), unsigned hue) {
  std::string raw;
  // Each row takes one filter byte and three bytes per pixel: 420 x 608 needs 608 x 1261 = 766688
  // bytes.
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // filter type: none
    for (int x = 0; x < width; ++x) {
      const unsigned colour = pixel(x, y, width, height, hue);
      for (int shift : {16, 8, 0}) raw.push_back(static_cast<char>(channel(colour, shift)));
    }
  }
  std::string header;
  putBigEndian(header, static_cast<std::uint32_t>(width));
  putBigEndian(header, static_cast<std::uint32_t>(height));
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", zlibCompress(raw));
  putChunk(png, "IEND", {});
  return png;
}

}  // namespace

std::optional<std::string> SandboxImages::png(std::string_view name) {
  // Unknown names leave before the cache is touched, so requests cannot make it grow beyond the
  // artwork table.
  const auto found = artworks().find(name);
  if (found == artworks().end()) return std::nullopt;
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> encoded;
  // The lock is held while a picture is encoded, so simultaneous first requests encode it once,
  // and a request for another picture waits as well.
  std::lock_guard lock(mutex);
  auto cached = encoded.find(name);
  if (cached == encoded.end()) {
    const Artwork& art = found->second;
    cached = encoded.emplace(std::string(name), encodePng(art.width, art.height, promotion, art.hue)).first;
  }
  return cached->second;
}

// A bar chart of support hours per day: seven bars, the weekend ones lower.
std::optional<std::string> SandboxImages::svg(std::string_view name) {
  if (name != "notice-hours.svg") return std::nullopt;
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"120\" viewBox=\"0 0 480 120\">"
      "<rect width=\"480\" height=\"120\" rx=\"10\" fill=\"#F5F7FA\"/>";
  const int heights[] = {84, 84, 84, 84, 84, 52, 52};
  for (int day = 0; day < 7; ++day) {
    // Bars are 36 wide and start 62 apart, from 34 to 406, so the last ends at 442, inside the
    // base line's 24 to 456.
    const int x = 34 + day * 62;
    // SVG's y grows downwards, so a bar starts at 104 minus its height to stand on the base line:
    // 20 on weekdays, 52 at the weekend.
    svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(104 - heights[day]) +
           "\" width=\"36\" height=\"" + std::to_string(heights[day]) + "\" rx=\"4\" fill=\"" +
           (day < 5 ? "#0086FF" : "#7FC2FF") + "\"/>";
  }
  svg += "<rect x=\"24\" y=\"104\" width=\"432\" height=\"2\" fill=\"#C9CDD4\"/></svg>";
  return svg;
}

}  // namespace sandbox
