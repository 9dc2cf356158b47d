#pragma once
// Running the real fourheroes program from tests, and reading the PNG files it writes.
#include <SDL.h>

#include <array>
#include <string>

namespace fh::test {

struct ProgramRun {
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string output;  // stdout and stderr together
  bool noGl = false;   // a rendering run could not get an OpenGL context at all
};

// Runs a shell command, capturing stdout and stderr.
ProgramRun runCommand(const std::string& command);
// True when the tests that draw run on OpenGL ES 3.0 (FH_TEST_GL=es): the programs they start are
// build/fourheroes-gles, and their own windows ask for ES contexts.
bool testsOnGles();
// build/fourheroes with these arguments, without a window or audio device.
ProgramRun runHeadless(const std::string& args);
// build/fourheroes rendering through SDL's offscreen driver (Mesa's software GL), falling back to a
// virtual X server; noGl is set when neither gives a context, and the test should skip.
ProgramRun runRendered(const std::string& args);

// build/fourheroes without a window or audio device as a process of its own, its stdout and stderr
// in a file: for a test that must stop it from outside while it runs. Killed with SIGKILL to its
// own process id when this goes.
class GameProcess {
public:
  GameProcess(const std::string& args, const std::string& outputFile);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // SIGKILL, as a phone's system ends an app: nothing of the program runs after it.
  void kill();
  // Waits for the end; the exit status, -1 when a signal ended it.
  int wait();
  // What it wrote so far.
  std::string output() const;

private:
  int pid_ = -1;
  std::string outputFile_;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A PNG read into 8-bit RGB.
class Picture {
public:
  explicit Picture(const std::string& file);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool ok() const { return rgb_ != nullptr; }
  int width() const;
  int height() const;
  Rgb at(int x, int y) const;
  // Mean colour of a rectangle given in fractions of the image.
  Rgb mean(float x0, float y0, float x1, float y1) const;
  // Share of the pixels of a pixel box whose channel sum is below the threshold.
  float inkShare(int x0, int y0, int x1, int y1, int threshold) const;
  // Pixels (every step-th in both directions) that show the magenta placeholder.
  int magentaCount(int step = 2) const;

private:
  SDL_Surface* rgb_ = nullptr;
};

}  // namespace fh::test
