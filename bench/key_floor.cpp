// The least a terminal program pays for a key: in raw mode it waits for a key with a blocking
// read and answers it with one write of the bytes the viewer wrote for that key, read at start.
// usage: key_floor RECORDS (each record: its length in decimal, a newline, then the bytes)
#include <termios.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) return 2;
  // All the records in one buffer, read before the first key so that no key pays for them.
  static char bytes[1 << 22];
  static size_t start[4096], length[4096];
  size_t records = 0, used = 0, n = 0;
  while (records < 4096 && std::fscanf(in, "%zu", &n) == 1 && std::fgetc(in) == '\n' && used + n <= sizeof bytes &&
         std::fread(bytes + used, 1, n, in) == n)
    start[records] = used, length[records++] = n, used += n;
  std::fclose(in);
  termios raw;
  if (tcgetattr(STDIN_FILENO, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  char key[256];
  for (size_t i = 0; read(STDIN_FILENO, key, sizeof key) > 0 && i < records; ++i)
    if (length[i] && write(STDOUT_FILENO, bytes + start[i], length[i]) < 0) return 1;
  return 0;
}
