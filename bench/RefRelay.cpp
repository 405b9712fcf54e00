// Reference relays for the benchmark: between each accepted connection and one fixed target,
// the least a relay can do, one thread per direction on blocking sockets. "rw" copies through a
// 64 KiB buffer with read/write; "splice" moves the bytes through a 256 KiB pipe with splice(2).
// Usage: ref-relay rw|splice TARGET_PORT (listens on a free loopback port and prints it).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "LoopbackAddress.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr int kPipeSize = 256 * 1024;

void copyReadWrite(int from, int to) {
  std::vector<char> buffer(kChunk);
  for (ssize_t got; (got = ::read(from, buffer.data(), buffer.size())) > 0;) {
    for (ssize_t done = 0, n; done < got; done += n) {
      if ((n = ::send(to, buffer.data() + done, static_cast<size_t>(got - done), MSG_NOSIGNAL)) <= 0) return;
    }
  }
}

void copySplice(int from, int to) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return;
  ::fcntl(pipe[1], F_SETPIPE_SZ, kPipeSize);
  for (bool open = true; open;) {
    ssize_t held = ::splice(from, nullptr, pipe[1], nullptr, kPipeSize, SPLICE_F_MOVE);
    open = held > 0;
    while (open && held > 0) {
      const ssize_t moved = ::splice(pipe[0], nullptr, to, nullptr, static_cast<size_t>(held), SPLICE_F_MOVE);
      open = moved > 0;
      held -= moved;
    }
  }
  ::close(pipe[0]);
  ::close(pipe[1]);
}

void noDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Both directions of one connection; each passes its end on as a half-close.
void relayOne(int client, int targetPort, void (*copy)(int, int)) {
  int target = ::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in addr = loopbackAddress(targetPort);
  if (::connect(target, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    noDelay(client);
    noDelay(target);
    std::thread down([=] { copy(target, client); ::shutdown(client, SHUT_WR); });
    copy(client, target);
    ::shutdown(target, SHUT_WR);
    down.join();
  }
  ::close(target);
  ::close(client);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "rw") != 0 && std::strcmp(argv[1], "splice") != 0)) {
    std::fputs("usage: ref-relay rw|splice TARGET_PORT\n", stderr);
    return 2;
  }
  const auto copy = std::strcmp(argv[1], "rw") == 0 ? copyReadWrite : copySplice;
  const int targetPort = std::atoi(argv[2]);
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = loopbackAddress(0);
  socklen_t length = sizeof addr;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 4096) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    std::perror("ref-relay: listen");
    return 1;
  }
  std::printf("relay listening on 127.0.0.1:%d\n", ntohs(addr.sin_port));
  std::fflush(stdout);
  for (;;) {
    const int client = ::accept(listener, nullptr, nullptr);
    if (client >= 0) std::thread(relayOne, client, targetPort, copy).detach();
  }
}
