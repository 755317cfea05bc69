#pragma once
// The show as a web page with a flic of one's own. A web build leaves in its image/ folder the
// page (index.html), its loader (glimmerhold.js) and the program compiled to WebAssembly
// (glimmerhold.wasm) with no animation in it. The flic goes behind the WebAssembly image as the
// body of a custom section, which the browser skips, and the image's length up to the flic goes
// into its animation-offset slot, as for an executable: the program finds its animation in its
// own file in the browser just as on DOS.
#include <string>
#include <vector>

#include "tools/pack/pack_executable.h"

// The files of a web build's image folder, and where the page expects them beside itself.
constexpr char PAGE_HTML[] = "index.html";
constexpr char PAGE_SCRIPT[] = "glimmerhold.js";
constexpr char PAGE_PROGRAM[] = "glimmerhold.wasm";

// What a self-contained page says in its head, so that pack --web knows a page it wrote (and may
// replace) from any other file named *.html.
constexpr char PAGE_MARK[] = "<meta name=\"generator\" content=\"glimmerhold pack --web\">";
// True when PATH is a page pack --web wrote: PAGE_MARK within its first bytes.
bool is_packed_page(const std::string& path);

// `wasm` with a custom section holding `flic` appended and its slot pointing at the flic.
ResultCode pack_wasm_bytes(const std::vector<uint8_t>& wasm, std::vector<uint8_t> flic,
                           std::vector<uint8_t>& out, PackReport& report);

// One self-contained page: the loader and the packed program (base64) inside the page's own
// elements for them, and PAGE_MARK in its head (before the program's element when it has none).
ResultCode inline_page(const std::string& html, const std::string& script,
                       const std::vector<uint8_t>& program, std::string& out);

// From the image folder IMAGE_DIR and FLIC: OUT ending in ".html" is one self-contained page;
// any other OUT is a folder (made when missing) with the page's three files. Every file is
// replaced only once it is complete.
ResultCode write_web_page(const std::string& image_dir, const std::string& flic_path,
                          const std::string& out_path, PackReport& report);

// An error line (or the size-field note) on stderr; 0 on success, 1 on failure.
int print_web_page_result(const char* program, ResultCode result, const PackReport& report);
