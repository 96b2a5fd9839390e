// Keys typed into the open window of this process, as SDL delivers them: the
// key's press and, for a key that types a character, its text.
#pragma once

#include <SDL.h>

#include <cstring>

#include "platform/hosts/window/window.h"

namespace window_test {

struct press {
  SDL_Keycode sym;
  Uint16 mod;
  const char* text;
};

inline void type(const press& p) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = platform::window_id();
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = p.sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(p.sym);
  e.key.keysym.mod = p.mod;
  SDL_PushEvent(&e);
  if (!p.text) return;
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = platform::window_id();
  std::strncpy(t.text.text, p.text, sizeof t.text.text - 1);
  SDL_PushEvent(&t);
}

} // namespace window_test
