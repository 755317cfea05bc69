#pragma once
// Resizing an RGB picture by area: every output pixel is the average of the source area it
// covers, weighted by how much of each source pixel lies inside. Whole-number enlargements stay
// exact copies of the source pixels, other enlargements blend only at pixel edges (crisp at any
// size), reductions average.
//
// It runs in two passes, each source row across first, then down; a scaler keeps the first
// pass, so after a change only the changed source rows and the output rows they reach are done
// again.
#include <cstddef>
#include <cstdint>
#include <vector>

struct RgbImage {
  int width;
  int height;
  std::vector<uint8_t> rgb;  // width * height * 3
};

// For one axis: output i takes source `index[k]` with `weight[k]` for k in [first[i], first[i+1]).
// The weights of each output add up to `source`.
struct AreaAxis {
  int source;
  int out;
  std::vector<uint32_t> first;
  std::vector<uint32_t> index;
  std::vector<uint32_t> weight;
};

struct AreaScaler {
  AreaAxis across;
  AreaAxis down;
  std::vector<uint32_t> rows;    // the first pass: source height x output width x 3 sums
  std::vector<uint32_t> packed;  // the same rows finished (0x00RRGGBB): what an output row
                                 // lying inside one source row shows
  bool down_blends;              // some output row spans two source rows: `rows` is needed
  bool down_copies;              // some output row lies inside one: `packed` is needed
};

enum class PixelLayout : uint8_t {
  RGB24,     // bytes R, G, B
  XRGB8888,  // 32-bit words 0x00RRGGBB in host order
};

// Sets the scaler up for these sizes; keeps it as it is when they are the ones it has.
void prepare_area_scaler(AreaScaler& scaler, int width, int height, int out_width, int out_height);
// First pass for source rows [first, last].
void scale_source_rows(AreaScaler& scaler, const uint8_t* rgb, int first, int last);
// The output rows that source rows [first, last] reach.
void output_rows_reached(const AreaScaler& scaler, int first, int last, int* out_first, int* out_last);
// Second pass for output rows [first, last], written `pitch` bytes apart starting at `out` (the
// address of output row 0).
void scale_output_rows(const AreaScaler& scaler, int first, int last, uint8_t* out, size_t pitch,
                       PixelLayout layout);

// The whole picture at once.
void scale_by_area(const uint8_t* rgb, int width, int height, int out_width, int out_height,
                   RgbImage& out);
