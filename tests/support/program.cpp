/*
 * Runs programs as child processes and gathers what tests check: exit status, output and pictures.
 * The headless and rendered runs build a shell line and block in runCommand() until it ends, while
 * GameProcess forks so that it can be killed midway. Arguments enter the shell line as they are,
 * so callers must quote spaces and special characters.
 */
#include "support/program.h"

#include <SDL_image.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fh::test {

ProgramRun runCommand(const std::string& command) {
  ProgramRun r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  // The output has been read to its end by now; pclose() then waits for the shell and gives its
  // wait status.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

namespace {
// In sanitizer builds the program's GL driver leaves reports from unloaded modules that cannot
// be suppressed by name; leaks are checked in the unit tests instead.
std::string program() {
  // The line starts with a variable assignment and ends in a space, so arguments can follow
  // directly.
  return "ASAN_OPTIONS=detect_leaks=0 " + std::string(FH_BINARY_DIR) + (testsOnGles() ? "/fourheroes-gles " : "/fourheroes ");
}

bool lacksGl(const ProgramRun& r) {
  // Both the status and a known message are required, so other failures with status 1 reach the
  // test as real results.
  return r.status == 1 && (r.output.find("cannot open a window") != std::string::npos ||
                           r.output.find("cannot create an OpenGL") != std::string::npos ||
                           r.output.find("cannot start the video system") != std::string::npos ||
                           r.output.find("OpenGL 3.3 is needed") != std::string::npos ||
                           r.output.find("OpenGL ES 3.0 is needed") != std::string::npos);
}
}  // namespace

bool testsOnGles() {
  const char* api = std::getenv("FH_TEST_GL");
  return api && std::string(api) == "es";
}

ProgramRun runHeadless(const std::string& args) {
  return runCommand("SDL_AUDIODRIVER=dummy " + program() + "--headless " + args + " </dev/null");
}

ProgramRun runRendered(const std::string& args) {
  ProgramRun r = runCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + program() + args + " </dev/null");
  if (!lacksGl(r)) return r;
  // env is needed because program() begins with an assignment, which xvfb-run would take for the
  // command's name.
  ProgramRun x = runCommand("SDL_AUDIODRIVER=dummy xvfb-run -a env " + program() + args + " </dev/null");
  // 127 is the shell's status for a command not found, so a machine without xvfb-run counts as
  // having no GL.
  if (lacksGl(x) || x.status == 127) {
    r.noGl = true;
    r.output += x.output;
    return r;
  }
  return x;
}

GameProcess::GameProcess(const std::string& args, const std::string& outputFile) : outputFile_(outputFile) {
  // exec: the shell becomes the program, so the process id is the game's own.
  const std::string command = "exec env SDL_AUDIODRIVER=dummy " + program() + "--headless " + args + " </dev/null >" +
                              outputFile + " 2>&1";
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl() fails. _exit() leaves without running the exit handlers or flushing
    // the stdio buffers copied from the test process.
    _exit(127);
  }
  pid_ = pid;
}

GameProcess::~GameProcess() {
  // Killed before waiting, or wait() would block until the game ended by itself. After an earlier
  // wait() both calls do nothing.
  kill();
  wait();
}

void GameProcess::kill() {
  // The guard matters: kill() with -1 would signal every process the user may signal.
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int GameProcess::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  // Forgotten once collected, since the system may give the number to another process.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string GameProcess::output() const {
  std::ifstream in(outputFile_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Picture::Picture(const std::string& file) {
  if (SDL_Surface* s = IMG_Load(file.c_str())) {
    // at() relies on three bytes per pixel, whatever the file held. A file that cannot be loaded
    // leaves rgb_ null.
    rgb_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
  }
}

Picture::~Picture() {
  if (rgb_) SDL_FreeSurface(rgb_);
}

int Picture::width() const { return rgb_ ? rgb_->w : 0; }
int Picture::height() const { return rgb_ ? rgb_->h : 0; }

Rgb Picture::at(int x, int y) const {
  // Rows lie pitch bytes apart, which can exceed width * 3: with a pitch of 16, pixel (2, 1)
  // starts at byte 16 + 6 = 22. The picture must be ok() and the point inside it.
  auto* p = static_cast<const unsigned char*>(rgb_->pixels) + y * rgb_->pitch + x * 3;
  return {p[0], p[1], p[2]};
}

Rgb Picture::mean(float x0, float y0, float x1, float y1) const {
  long r = 0, g = 0, b = 0, n = 0;
  // Fractions are cut to whole pixels and the end is left out: 0.25 to 0.5 of a width of 10 covers
  // columns 2, 3 and 4.
  for (int y = static_cast<int>(y0 * height()); y < static_cast<int>(y1 * height()); ++y)
    for (int x = static_cast<int>(x0 * width()); x < static_cast<int>(x1 * width()); ++x) {
      Rgb c = at(x, y);
      r += c.r, g += c.g, b += c.b, ++n;
    }
  // A rectangle without pixels gives black instead of dividing by zero.
  return n ? Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)} : Rgb{};
}

float Picture::inkShare(int x0, int y0, int x1, int y1, int threshold) const {
  int ink = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      Rgb c = at(x, y);
      // The sum runs from 0 to 765. With a threshold of 300, (90, 90, 90) counts as ink and (110,
      // 110, 110) does not.
      if (c.r + c.g + c.b < threshold) ++ink;
    }
  return n ? static_cast<float>(ink) / static_cast<float>(n) : 0;
}

int Picture::magentaCount(int step) const {
  int magenta = 0;
  // step must be at least 1, or the loop would not advance; 2 looks at about a quarter of the
  // pixels.
  for (int y = 0; y < height(); y += step)
    for (int x = 0; x < width(); x += step) {
      Rgb c = at(x, y);
      if (c.r > 200 && c.g < 70 && c.b > 200) ++magenta;
    }
  return magenta;
}

}  // namespace fh::test
