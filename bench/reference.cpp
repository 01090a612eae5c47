// The yardstick for the window benchmarks: about the least an SDL2 program
// can be that opens a window and waits for events.
//   cubenet_reference                     a 640 x 400 window drawn with SDL's
//                                         default renderer
//   cubenet_reference --framebuffer [S]   a window of 640 S x 400 S drawn
//                                         into SDL's window framebuffer, with
//                                         the hints that cubenet sets: what
//                                         SDL itself costs for cubenet's window
//                                         at scale S (1 by default)
//   cubenet_reference --framebuffer WxH   the same, W x H pixels (cubenet's
//                                         window in full screen, say)
// Each release of the left button fills a square in the other of two colours
// and presents it. It stamps the same moments on stderr as cubenet built with
// CUBENET_TIMESTAMPS:
//   stamp frame NS    CLOCK_MONOTONIC once the first frame is with the X server
//   stamp present NS  the same after every later present
//   stamp release MS  the X server's time of a button release
#include <SDL.h>
#include <SDL_syswm.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The same into the window framebuffer, which is fetched again after every
// change of the window's size.
void Draw(SDL_Window* window, const SDL_Rect* square, bool lit) {
  SDL_Surface* ws = SDL_GetWindowSurface(window);
  if (ws == nullptr) return;
  SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
  if (square == nullptr) return;
  SDL_FillRect(ws, square,
               lit ? SDL_MapRGB(ws->format, 255, 208, 32) : SDL_MapRGB(ws->format, 140, 150, 166));
}

// Presents, then waits until the X server has taken every request, as the
// window framebuffer does when it updates.
void Present(SDL_Window* window, SDL_Renderer* renderer, Display* display, const char* what) {
  if (renderer != nullptr) {
    SDL_RenderPresent(renderer);
  } else {
    SDL_UpdateWindowSurface(window);
  }
  if (display != nullptr) XSync(display, False);
  std::fprintf(stderr, "stamp %s %lld\n", what, MonotonicNs());
}

void Redraw(SDL_Window* window, SDL_Renderer* renderer, const SDL_Rect* square, bool lit) {
  if (renderer != nullptr) {
    Draw(renderer, square, lit);
  } else {
    Draw(window, square, lit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool framebuffer = false;
  int width = 640, height = 400;
  if (argc >= 2 && std::strcmp(argv[1], "--framebuffer") == 0) {
    framebuffer = true;
    if (argc >= 3 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
      const int scale = std::atoi(argv[2]);
      width = 640 * scale;
      height = 400 * scale;
    }
  }
  if (argc > 3 || (argc >= 2 && !framebuffer) || width < 1 || height < 1 || width > 16384 ||
      height > 16384) {
    std::fprintf(stderr, "usage: %s [--framebuffer [SCALE | WxH]]\n", argv[0]);
    return 2;
  }
  if (framebuffer) {
    // As cubenet opens its window: SDL's own framebuffer in shared memory,
    // not one kept by a renderer, and no compose table for the input method.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_setenv("XCOMPOSEFILE", "/dev/null", 1);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "reference: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer =
      window != nullptr && !framebuffer ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (window == nullptr || (!framebuffer && renderer == nullptr) ||
      (framebuffer && SDL_GetWindowSurface(window) == nullptr)) {
    std::fprintf(stderr, "reference: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  if (renderer != nullptr) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::fprintf(stderr, "renderer %s\n", info.name);
  } else {
    std::fprintf(stderr, "renderer framebuffer\n");
  }
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  Display* display = nullptr;
  if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
    display = wm.info.x11.display;
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);

  Redraw(window, renderer, nullptr, false);
  Present(window, renderer, display, "frame");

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
      Redraw(window, renderer, &square, lit);
      Present(window, renderer, display, "present");
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      Redraw(window, renderer, square.w > 0 ? &square : nullptr, lit);
      if (renderer != nullptr) {
        SDL_RenderPresent(renderer);
      } else {
        SDL_UpdateWindowSurface(window);
      }
    }
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
