/* The yardstick for the game's start-up: the least an SDL2 program does before a person sees its
 * window: video up, a window and a renderer as the game asks for them, one cleared frame presented.
 * It prints the milliseconds from its start to that present, measured from the same origin as the
 * game's --report field first_menu_frame_ms (see StartedAt), and exits. ragbrawl-bench runs it.
 * With the arguments FRAMES WIDTH HEIGHT it is the yardstick of a window frame instead: FRAMES
 * frames of WIDTH x HEIGHT, each only cleared and presented, after which it prints the processor
 * milliseconds (all threads, the GL driver's too) of one frame.
 * Exit code 1, with SDL's message, when no window can be opened. */
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Seconds(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* The process's start: the first moment of its own code less the processor time spent before it
 * (exec and the dynamic loader, which is nearly all processor work once the files are cached). */
static double g_startedAt;
__attribute__((constructor(101))) static void StartedAt(void) {
    g_startedAt = Seconds(CLOCK_MONOTONIC) - Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

int main(int argc, char** argv) {
    int frames = argc == 4 ? atoi(argv[1]) : 0;
    int width = argc == 4 ? atoi(argv[2]) : 1280, height = argc == 4 ? atoi(argv[3]) : 720;
    if (argc != 1 && (frames <= 0 || width <= 0 || height <= 0)) {
        fprintf(stderr, "usage: minimal_sdl2 [FRAMES WIDTH HEIGHT]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "minimal_sdl2: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE)
               : NULL;
    if (!renderer) {
        fprintf(stderr, "minimal_sdl2: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 28, 28, 36, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (frames == 0) {
        printf("%.3f\n", (Seconds(CLOCK_MONOTONIC) - g_startedAt) * 1000.0);
    } else {
        double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        for (int i = 0; i < frames; ++i) {
            while (SDL_PollEvent(&e)) {
            }
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
        printf("%.4f\n", (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) * 1000.0 / frames);
    }
    fflush(stdout);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
