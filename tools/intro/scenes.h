#pragma once
// The intro, scene by scene. Each scene emits its own fixed number of frames and leaves the
// picture and palette as the next scene expects them.
#include "tools/intro/intro_show.h"

constexpr int STARFIELD_FRAMES = 170;
constexpr int LOGO_FRAMES = 130;
constexpr int PLASMA_FRAMES = 440;
constexpr int INFO_FRAMES = 190;
constexpr int FIRE_FRAMES = 200;
constexpr int FINALE_FRAMES = 70;
constexpr int INTRO_FRAMES =
    STARFIELD_FRAMES + LOGO_FRAMES + PLASMA_FRAMES + INFO_FRAMES + FIRE_FRAMES + FINALE_FRAMES;

void run_starfield_scene(IntroShow& show);
void run_logo_scene(IntroShow& show);
void run_plasma_scene(IntroShow& show);
void run_info_scene(IntroShow& show);
void run_fire_scene(IntroShow& show);
void run_finale_scene(IntroShow& show);
