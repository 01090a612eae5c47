// The yardstick for the window benchmarks: about the least an SDL2 program
// can be that opens a 640 x 400 window with SDL's default renderer and waits
// for events. Each release of the left button fills a square in the other of
// two colours and presents it. It stamps the same moments on stderr as
// cubenet built with CUBENET_TIMESTAMPS:
//   stamp frame NS    CLOCK_MONOTONIC once the first frame is with the X server
//   stamp present NS  the same after every later present
//   stamp release MS  the X server's time of a button release
#include <SDL.h>
#include <SDL_syswm.h>
#include <time.h>

#include <cstdio>

namespace {

long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Draws the frame: black, and the square if one was clicked.
void Draw(SDL_Renderer* renderer, const SDL_Rect* square, bool lit) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (square == nullptr) return;
  SDL_SetRenderDrawColor(renderer, lit ? 255 : 140, lit ? 208 : 150, lit ? 32 : 166, 255);
  SDL_RenderFillRect(renderer, square);
}

// Presents, then waits until the X server has taken every request, as the
// window framebuffer does when it updates.
void Present(SDL_Renderer* renderer, Display* display, const char* what) {
  SDL_RenderPresent(renderer);
  if (display != nullptr) XSync(display, False);
  std::fprintf(stderr, "stamp %s %lld\n", what, MonotonicNs());
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "reference: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640, 400, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "reference: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  std::fprintf(stderr, "renderer %s\n", info.name);
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  Display* display = nullptr;
  if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
    display = wm.info.x11.display;
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);

  Draw(renderer, nullptr, false);
  Present(renderer, display, "frame");

  bool lit = false;
  SDL_Rect square{0, 0, 0, 0};
  SDL_Event e;
  while (SDL_WaitEvent(&e) != 0) {
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_SYSWMEVENT && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
        e.syswm.msg->msg.x11.event.type == ButtonRelease) {
      std::fprintf(stderr, "stamp release %lu\n",
                   static_cast<unsigned long>(e.syswm.msg->msg.x11.event.xbutton.time));
    }
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
      lit = !lit;
      square = {e.button.x - 5, e.button.y - 5, 11, 11};
      Draw(renderer, &square, lit);
      Present(renderer, display, "present");
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      Draw(renderer, square.w > 0 ? &square : nullptr, lit);
      SDL_RenderPresent(renderer);
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
