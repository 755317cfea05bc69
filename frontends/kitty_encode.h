#pragma once
// RGB pictures as kitty graphics commands: one image id, transmitted and placed in one command,
// so a new picture replaces the one shown in place.
//
//   ESC _ G a=T,f=24,o=z,s=W,v=H,i=ID,p=1,q=2,C=1,m=1 ; base64 ESC \   first piece
//   ESC _ G m=1 ; base64 ESC \                                        more pieces
//   ESC _ G m=0 ; base64 ESC \                                        the last piece
//   ESC _ G a=d,d=I,i=ID,q=2 ESC \                                     the image deleted
//
// a=T transmit and place, f=24 RGB, o=z deflated (zlib), s/v the size in pixels, p=1 the one
// placement (a new one of the same id and placement replaces it), q=2 no answers, C=1 the
// cursor stays where it is (so nothing scrolls). Pieces carry at most 4096 bytes of base64.
#include <cstdint>
#include <string>
#include <vector>

constexpr int KITTY_PIECE_BYTES = 4096;

struct KittyWork {
  std::vector<uint8_t> deflated;
};

// Appends the commands that show `rgb` (width x height, three bytes a pixel) at the cursor as
// image `id`. False (nothing appended) when the picture cannot be deflated.
bool append_kitty_image(uint32_t id, const uint8_t* rgb, int width, int height, KittyWork& work,
                        std::string& out);
void append_kitty_delete(uint32_t id, std::string& out);
// Base64 with padding, as the pieces carry it.
void append_base64(const uint8_t* bytes, size_t size, std::string& out);
