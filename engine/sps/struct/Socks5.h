#pragma once
// SOCKS5 (RFC 1928) and its user-name login (RFC 1929) as pure byte parsers and builders.
// No sockets here: the session code feeds bytes in and writes what comes out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::sps {

enum class ParseStatus { Complete, NeedMore, Invalid };

namespace socks5 {
inline constexpr std::uint8_t kVersion = 5;
inline constexpr std::uint8_t kUserPassVersion = 1;  // RFC 1929 sub-negotiation version
inline constexpr std::uint8_t kMethodNoAuth = 0;
inline constexpr std::uint8_t kMethodUserPass = 2;
inline constexpr std::uint8_t kMethodNoneAcceptable = 0xFF;
enum Command : std::uint8_t { Connect = 1, Bind = 2, UdpAssociate = 3 };
enum AddressType : std::uint8_t { IPv4 = 1, DomainName = 3, IPv6 = 4 };
enum Reply : std::uint8_t {
  Succeeded = 0, GeneralFailure = 1, NotAllowed = 2, NetworkUnreachable = 3, HostUnreachable = 4,
  ConnectionRefused = 5, TtlExpired = 6, CommandNotSupported = 7, AddressTypeNotSupported = 8,
};
}  // namespace socks5

// Client greeting: VER NMETHODS METHODS...
struct Socks5Greeting {
  ParseStatus status = ParseStatus::NeedMore;
  std::size_t consumed = 0;  // bytes of the greeting when Complete
  bool offersNoAuth = false;
  bool offersUserPass = false;
  std::string error;         // when Invalid
};
Socks5Greeting parseSocks5Greeting(std::string_view bytes);

// Request: VER CMD RSV ATYP DST.ADDR DST.PORT, read by its lengths (the domain length byte counts).
struct Socks5Request {
  std::uint8_t version = 0;
  std::uint8_t command = 0;
  std::uint8_t addressType = 0;
  std::string host;          // dotted IPv4, the domain name, or the IPv6 text form
  std::uint16_t port = 0;
  // host:port; an IPv6 host is enclosed in brackets.
  std::string address() const;
};
struct Socks5RequestParse {
  ParseStatus status = ParseStatus::NeedMore;
  Socks5Request request;
  std::size_t consumed = 0;  // bytes of the request when Complete; what follows belongs to the relay
  std::string error;         // when Invalid: "sosck version supported", or the address fault
  std::uint8_t replyCode = socks5::GeneralFailure;  // the RFC 1928 code to answer an Invalid request
};
Socks5RequestParse parseSocks5Request(std::string_view bytes);

// VER REP RSV ATYP BND.ADDR BND.PORT with the bound address 0.0.0.0:0: always 10 bytes.
std::array<char, 10> socks5Reply(std::uint8_t code);
// Server's method selection (VER METHOD) and RFC 1929 status (01 00 accepted, 01 01 refused).
std::array<char, 2> socks5MethodSelection(std::uint8_t method);
std::array<char, 2> socks5UserPassStatus(bool accepted);

// Client side, toward an upstream server.
std::string socks5ClientGreeting(bool withUserPass);          // 05 01 02 or 05 01 00
// RFC 1929 sub-negotiation; nullopt when user or password exceeds 255 bytes.
std::optional<std::string> socks5UserPassRequest(std::string_view user, std::string_view password);
// CONNECT request for host:port (IPv4/IPv6 literals as such, anything else as a domain name);
// nullopt when a domain name is empty or longer than 255 bytes. A bracketed IPv6 host is accepted.
std::optional<std::string> socks5ConnectRequest(std::string_view host, std::uint16_t port);

// Server side of RFC 1929: VER ULEN UNAME PLEN PASSWD.
struct Socks5UserPass {
  ParseStatus status = ParseStatus::NeedMore;
  std::size_t consumed = 0;
  std::string user;
  std::string password;
};
Socks5UserPass parseSocks5UserPass(std::string_view bytes);

// Client side: the server's method selection and its RFC 1929 status.
struct Socks5MethodChoice {
  ParseStatus status = ParseStatus::NeedMore;
  std::uint8_t method = socks5::kMethodNoneAcceptable;
};
Socks5MethodChoice parseSocks5MethodChoice(std::string_view bytes);
struct Socks5LoginStatus {
  ParseStatus status = ParseStatus::NeedMore;
  bool accepted = false;
};
Socks5LoginStatus parseSocks5LoginStatus(std::string_view bytes);

// Server reply as read by a client: status of the reply and its total length once complete.
struct Socks5ReplyParse {
  ParseStatus status = ParseStatus::NeedMore;
  std::size_t consumed = 0;
  std::uint8_t code = 0;
};
Socks5ReplyParse parseSocks5Reply(std::string_view bytes);

// Readable text for a reply code ("connection refused", ...), used in refusals.
std::string socks5ReplyText(std::uint8_t code);

}  // namespace engine::sps
