/*
 * Scales a rendered picture to the fixed screenshot size and stores it as a PNG; the name search
 * and the writer share no state, so the caller carries the path between them.
 */
#include "frontends/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "frontends/area_scale.h"
#include "frontends/png_write.h"

std::string free_screenshot_name(const char* prefix) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = std::string(prefix) + "-" + stamp;
  std::string name = base + ".png";
  struct stat st {};
  // Numbering starts at 2: a second shot in the same second becomes base-2.png, a third
  // base-3.png.
  for (int n = 2; stat(name.c_str(), &st) == 0; ++n) name = base + "-" + std::to_string(n) + ".png";
  return name;
}

bool write_screenshot(const ScreenPicture& picture, const std::string& path) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  RgbImage scaled;
  scale_by_area(picture.rgb.data(), picture.width, picture.height, SCREENSHOT_WIDTH,
                SCREENSHOT_HEIGHT, scaled);
  // Written aside and renamed, so the file under its name is always whole.
  std::string part = path + ".part";
  if (!write_png_rgb(AT_FDCWD, part.c_str(), scaled.width, scaled.height, scaled.rgb.data(), false)) {
    // After a failed write no partial file stays behind, and a file already at path is untouched.
    std::remove(part.c_str());
    return false;
  }
  return std::rename(part.c_str(), path.c_str()) == 0;
}
