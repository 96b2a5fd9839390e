// Kitty's graphics protocol: one image, placed once over the picture's cells
// and edited in place. Its first picture goes out whole; every later one
// edits the image's only frame where the picture changed (kitty's animation
// commands, which compose a rectangle onto a frame), with the units that did
// not change left transparent. The data is PNG: four colours and the
// transparent one, four bits a pixel.
//
// The image has the PC's own pixels, and kitty scales it to the cells it is
// placed over, pixel by pixel without blending: the image is made as much
// wider and higher than the PC's picture (transparent around it) as makes
// the cells it covers a whole number of times its size, the factors of the
// layout, so that every pixel of the PC is as large as every other. When
// the terminal has too few pixels for that, the image is the dots of the
// picture, shown as they are.
#include <glib.h>
#include <png.h>

#include <algorithm>
#include <vector>

#include "platform/hosts/terminal/painter_modes.h"
#include "platform/hosts/terminal/units.h"
#include "platform/pc/palette.h"

namespace platform::term {

namespace {

// The image's number in the terminal: one image only, always this one.
constexpr unsigned image_id = 0x47464c;
// The most of the base-64 data that one command may carry.
constexpr std::size_t chunk = 4096;

void append_png(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), size);
}

void no_flush(png_structp) {}

class kitty final : public painter::mode {
public:
  explicit kitty(const layout& where) : at_(where), grid_(where) {
    if (at_.scale_x > 0 && at_.scale_y > 0) {
      // The PC's picture starts a whole number of its pixels into the
      // first cell (the layout makes it so), and ends where a cell does.
      left_ = (at_.picture.x - at_.first_col * at_.cell_width) / at_.scale_x;
      top_ = (at_.picture.y - at_.first_row * at_.cell_height) / at_.scale_y;
      width_ = whole_cells(left_ + grid_.cols(), at_.scale_x, at_.cell_width);
      height_ = whole_cells(top_ + grid_.rows(), at_.scale_y, at_.cell_height);
    } else {
      width_ = grid_.cols();
      height_ = grid_.rows();
    }
  }

  void forget() override {
    grid_.forget();
    placed_ = false;
  }

  std::bitset<screen_height> paint(const pc_codes& codes, const std::bitset<screen_height>& changed,
                                   std::string& out, std::size_t limit) override {
    unit_box box = grid_.update(codes, changed);
    if (box.empty()) return {};
    // The first image is the whole picture; the rows it leaves out (when
    // the link allows no more at once) stay transparent until edited.
    std::size_t room = limit > out.size() ? limit - out.size() : 0;
    int end = box.y1;
    std::string data = png_of(box, end, !placed_);
    while (end - box.y0 > 1 && data.size() * 4 / 3 > room) {
      end = box.y0 + (end - box.y0) / 2;
      data = png_of(box, end, !placed_);
    }
    if (placed_) {
      command(out,
              "a=f,i=" + std::to_string(image_id) + ",r=1,x=" + std::to_string(left_ + box.x0) +
                  ",y=" + std::to_string(top_ + box.y0) + ",f=100,q=2",
              data);
    } else {
      // Over the picture's cells; the cursor stays where it was.
      std::string where = "C=1";
      if (at_.scale_x > 0) {
        where += ",c=" + std::to_string(width_ * at_.scale_x / at_.cell_width) +
                 ",r=" + std::to_string(height_ * at_.scale_y / at_.cell_height);
      } else {
        where += ",X=" + std::to_string(at_.picture.x - at_.first_col * at_.cell_width) +
                 ",Y=" + std::to_string(at_.picture.y - at_.first_row * at_.cell_height);
      }
      cursor_to(out, at_.first_col, at_.first_row);
      command(out, "a=T,i=" + std::to_string(image_id) + ",p=1,f=100,q=2," + where, data);
      placed_ = true;
    }
    grid_.sent({box.x0, box.y0, box.x1, end});
    return grid_.pc_rows_from(end, changed);
  }

private:
  // The image's size on an axis: at least `pixels` of the PC, and as many
  // more as make it, at `scale`, a whole number of cells of `cell` pixels.
  static int whole_cells(int pixels, int scale, int cell) {
    while (pixels * scale % cell != 0) ++pixels;
    return pixels;
  }

  // A command with its data in base 64, in as many pieces as it takes.
  // The pieces after the first say only that more is coming, and quietly;
  // those of a frame's edit say that they edit the first frame too (kitty
  // takes a piece that does not for one of an image, or of a new frame).
  static void command(std::string& out, const std::string& keys, const std::string& data) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(data.data()), data.size());
    std::string_view encoded(text);
    std::string again = keys.starts_with("a=f") ? "a=f,r=1,q=2," : "q=2,";
    for (std::size_t at = 0; at == 0 || at < encoded.size(); at += chunk) {
      bool more = at + chunk < encoded.size();
      out += "\033_G";
      out += at == 0 ? keys + "," : again;
      out += more ? "m=1;" : "m=0;";
      out += encoded.substr(at, chunk);
      out += "\033\\";
    }
    g_free(text);
  }

  // The box's units as a PNG, the rows from `end` on transparent; the
  // whole image when `whole`.
  std::string png_of(const unit_box& box, int end, bool whole) {
    std::string data;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return "";
    }
    // The image's pixels that the box's first unit is at.
    int x0 = whole ? 0 : left_ + box.x0, y0 = whole ? 0 : top_ + box.y0;
    int width = whole ? width_ : box.x1 - box.x0, height = whole ? height_ : end - box.y0;
    png_set_write_fn(png, &data, append_png, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[5] = {{0, 0, 0}};
    for (int c = 0; c < 4; ++c) {
      const rgb& p = cga_palette[static_cast<std::size_t>(c)];
      colours[c + 1] = {p.r, p.g, p.b};
    }
    png_set_PLTE(png, info, colours, 5);
    png_byte clear = 0;
    png_set_tRNS(png, info, &clear, 1, nullptr);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    row_.assign(static_cast<std::size_t>((width + 1) / 2), 0);
    for (int y = y0; y < y0 + height; ++y) {
      std::fill(row_.begin(), row_.end(), 0);
      int uy = y - top_;
      if (uy >= box.y0 && uy < end) {
        for (int ux = box.x0; ux < box.x1; ++ux) {
          int value = grid_.change(ux, uy);
          int px = left_ + ux - x0;
          if (value)
            row_[static_cast<std::size_t>(px / 2)] |=
                static_cast<png_byte>(px % 2 ? value : value << 4);
        }
      }
      png_write_row(png, row_.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return data;
  }

  layout at_;
  unit_grid grid_;
  bool placed_ = false;
  // The image's size, and where the PC's picture is in it.
  int width_, height_, left_ = 0, top_ = 0;
  std::vector<png_byte> row_;
};

} // namespace

std::unique_ptr<painter::mode> kitty_painter(const layout& where) {
  return std::make_unique<kitty>(where);
}

} // namespace platform::term
