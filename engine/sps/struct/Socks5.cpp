/*
 * Reads and builds SOCKS5 messages for both ends: greeting, login, request and reply. Each parser
 * gets all bytes received so far and answers NeedMore until the message is whole, so the caller
 * keeps the buffer and calls again with more. Where a result has consumed, it is set together with
 * Complete, and the caller drops that many bytes before reading the next message. The parsers keep
 * no state between calls. Requests and replies share addressBlockLength, since both carry the same
 * address layout from byte 3 on.
 */
#include "struct/Socks5.h"

#include <boost/asio/ip/address.hpp>

namespace engine::sps {

namespace {

// Gives the byte as 0 to 255; a plain char may be signed, and a length byte of 200 would then turn
// negative. There is no bounds check, so callers test the size first.
std::uint8_t byteAt(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint8_t>(bytes[offset]);
}

// Network byte order, high byte first: 01 BB is 1 * 256 + 187 = 443.
std::uint16_t portAt(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>((byteAt(bytes, offset) << 8) | byteAt(bytes, offset + 1));
}

void appendPort(std::string& out, std::uint16_t port) {
  out.push_back(static_cast<char>(port >> 8));
  out.push_back(static_cast<char>(port & 0xFF));
}

// Needs four bytes from offset on; parseSocks5Request makes sure of that by waiting for the full
// length.
std::string ipv4Text(std::string_view bytes, std::size_t offset) {
  boost::asio::ip::address_v4::bytes_type raw;
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = byteAt(bytes, offset + i);
  return boost::asio::ip::address_v4(raw).to_string();
}

std::string ipv6Text(std::string_view bytes, std::size_t offset) {
  boost::asio::ip::address_v6::bytes_type raw;
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = byteAt(bytes, offset + i);
  return boost::asio::ip::address_v6(raw).to_string();
}

// Total length of an address block (ATYP at atypOffset, then address and port), or 0 when the
// address type is unknown. Needs the domain length byte when the type is a domain name.
std::size_t addressBlockLength(std::uint8_t addressType, std::string_view bytes, std::size_t atypOffset,
                               bool& needMore) {
  // A return of 0 has two meanings, and needMore tells them apart: set, the length byte has not
  // arrived; clear, the type is unknown. Callers must test it before they treat 0 as a fault.
  needMore = false;
  switch (addressType) {
    case socks5::IPv4: return 1 + 4 + 2;
    case socks5::IPv6: return 1 + 16 + 2;
    case socks5::DomainName:
      if (bytes.size() <= atypOffset + 1) {
        needMore = true;
        return 0;
      }
      // Type, length byte, name and port: an 11-byte name gives 1 + 1 + 11 + 2 = 15. A zero-length
      // name gives 4, not 0, so it does not pass for an unknown type.
      return 1 + 1 + byteAt(bytes, atypOffset + 1) + 2;
    default: return 0;
  }
}

struct TwoByteAnswer {
  ParseStatus status = ParseStatus::NeedMore;
  std::uint8_t value = 0;
};

// VER VALUE answers of the greeting and of the login; either of two versions is taken.
TwoByteAnswer parseTwoByteAnswer(std::string_view bytes, std::uint8_t version, std::uint8_t otherVersion) {
  TwoByteAnswer answer;
  if (bytes.empty()) return answer;
  // The version is judged as soon as one byte is there, so a peer speaking another protocol is
  // refused without waiting for a second.
  if (byteAt(bytes, 0) != version && byteAt(bytes, 0) != otherVersion) {
    answer.status = ParseStatus::Invalid;
    return answer;
  }
  if (bytes.size() < 2) return answer;
  answer.value = byteAt(bytes, 1);
  answer.status = ParseStatus::Complete;
  return answer;
}

// An IP literal; an IPv6 one may come in brackets. Anything else (ec set) is a domain name.
boost::asio::ip::address hostLiteral(std::string_view host, boost::system::error_code& ec) {
  // The address parser stops at a NUL byte; a name holding one is never a literal.
  if (host.find('\0') != std::string_view::npos) {
    ec = boost::asio::error::invalid_argument;
    return {};
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    const auto inner = boost::asio::ip::make_address_v6(std::string(host.substr(1, host.size() - 2)), ec);
    return boost::asio::ip::address(inner);
  }
  return boost::asio::ip::make_address(std::string(host), ec);
}

}  // namespace

Socks5Greeting parseSocks5Greeting(std::string_view bytes) {
  Socks5Greeting greeting;
  if (bytes.empty()) return greeting;
  if (byteAt(bytes, 0) != socks5::kVersion) {
    greeting.status = ParseStatus::Invalid;
    greeting.error = "not a SOCKS5 greeting";
    return greeting;
  }
  if (bytes.size() < 2) return greeting;
  const std::size_t methods = byteAt(bytes, 1);
  if (methods == 0) {
    greeting.status = ParseStatus::Invalid;
    greeting.error = "SOCKS5 greeting offers no method";
    return greeting;
  }
  // Waits for the full method list, so the two flags are never reported from a part of it.
  if (bytes.size() < 2 + methods) return greeting;
  for (std::size_t i = 0; i < methods; ++i) {
    const auto method = byteAt(bytes, 2 + i);
    // The flags add up over the list, so order and repeats do not matter and other methods are
    // passed over. 05 02 00 02 sets both flags and consumes 4 bytes.
    greeting.offersNoAuth |= method == socks5::kMethodNoAuth;
    greeting.offersUserPass |= method == socks5::kMethodUserPass;
  }
  greeting.consumed = 2 + methods;
  greeting.status = ParseStatus::Complete;
  return greeting;
}

std::string Socks5Request::address() const {
  const auto portText = std::to_string(port);
  // A colon in the host is taken as the mark of IPv6 text: "::1" with port 443 gives "[::1]:443",
  // and "h" gives "h:443".
  if (host.find(':') == std::string::npos) return host + ":" + portText;
  return "[" + host + "]:" + portText;
}

Socks5RequestParse parseSocks5Request(std::string_view bytes) {
  Socks5RequestParse parse;
  // Four bytes reach up to the address type. The version is also judged after that, so unlike the
  // greeting a wrong first byte alone still gives NeedMore.
  if (bytes.size() < 4) return parse;
  auto& request = parse.request;
  request.version = byteAt(bytes, 0);
  // The command is stored without a check, so a Complete request may carry any value and the
  // caller has to decide what it serves.
  request.command = byteAt(bytes, 1);
  request.addressType = byteAt(bytes, 3);
  if (request.version != socks5::kVersion) {
    parse.status = ParseStatus::Invalid;
    parse.error = "sosck version supported";
    return parse;
  }
  bool needMore = false;
  const auto blockLength = addressBlockLength(request.addressType, bytes, 3, needMore);
  if (needMore) return parse;
  if (blockLength == 0) {
    parse.status = ParseStatus::Invalid;
    parse.error = "address type not supported";
    parse.replyCode = socks5::AddressTypeNotSupported;
    return parse;
  }
  // The 3 covers version, command and the reserved byte. For 05 01 00 03 01 68 00 50 the block is
  // 5 bytes and total is 8: the name "h" is at 5 and port 80 at 6.
  const std::size_t total = 3 + blockLength;
  if (bytes.size() < total) return parse;
  switch (request.addressType) {
    case socks5::IPv4: request.host = ipv4Text(bytes, 4); break;
    case socks5::IPv6: request.host = ipv6Text(bytes, 4); break;
    // Unknown types have already been refused, so this is the domain name case. The name starts
    // after its length byte and stops before the two port bytes.
    default: request.host.assign(bytes.substr(5, total - 5 - 2)); break;
  }
  // This catches a domain name whose length byte is 0; the address forms always give some text.
  if (request.host.empty()) {
    parse.status = ParseStatus::Invalid;
    parse.error = "empty destination host";
    parse.replyCode = socks5::HostUnreachable;
    return parse;
  }
  request.port = portAt(bytes, total - 2);
  parse.consumed = total;
  parse.status = ParseStatus::Complete;
  return parse;
}

std::array<char, 10> socks5Reply(std::uint8_t code) {
  // Four leading bytes, four zero address bytes and two zero port bytes make the 10.
  return {static_cast<char>(socks5::kVersion), static_cast<char>(code), 0, static_cast<char>(socks5::IPv4), 0, 0, 0, 0, 0, 0};
}

std::array<char, 2> socks5MethodSelection(std::uint8_t method) {
  return {static_cast<char>(socks5::kVersion), static_cast<char>(method)};
}

std::array<char, 2> socks5UserPassStatus(bool accepted) {
  return {static_cast<char>(socks5::kUserPassVersion), static_cast<char>(accepted ? 0 : 1)};
}

std::string socks5ClientGreeting(bool withUserPass) {
  // Built from a list of chars, not a C string, because the no-login method is a zero byte that
  // must count. Exactly one method is offered, so the server can pick that one or refuse.
  return {static_cast<char>(socks5::kVersion), 1,
          static_cast<char>(withUserPass ? socks5::kMethodUserPass : socks5::kMethodNoAuth)};
}

std::optional<std::string> socks5UserPassRequest(std::string_view user, std::string_view password) {
  // Each length travels in one byte; a longer text would wrap around and shift whatever follows
  // it. Empty texts are allowed and send a length of 0.
  if (user.size() > 255 || password.size() > 255) return std::nullopt;
  std::string out;
  out.reserve(3 + user.size() + password.size());
  out.push_back(static_cast<char>(socks5::kUserPassVersion));
  out.push_back(static_cast<char>(user.size()));
  out.append(user);
  out.push_back(static_cast<char>(password.size()));
  out.append(password);
  return out;
}

std::optional<std::string> socks5ConnectRequest(std::string_view host, std::uint16_t port) {
  std::string out{static_cast<char>(socks5::kVersion), static_cast<char>(socks5::Connect), 0};
  boost::system::error_code ec;
  const auto literal = hostLiteral(host, ec);
  if (!ec && literal.is_v4()) {
    out.push_back(static_cast<char>(socks5::IPv4));
    for (auto b : literal.to_v4().to_bytes()) out.push_back(static_cast<char>(b));
  } else if (!ec && literal.is_v6()) {
    out.push_back(static_cast<char>(socks5::IPv6));
    for (auto b : literal.to_v6().to_bytes()) out.push_back(static_cast<char>(b));
  } else {
    // The length must fit its single byte, and an empty name would leave the server no
    // destination.
    if (host.empty() || host.size() > 255) return std::nullopt;
    out.push_back(static_cast<char>(socks5::DomainName));
    out.push_back(static_cast<char>(host.size()));
    out.append(host);
  }
  appendPort(out, port);
  return out;
}

Socks5UserPass parseSocks5UserPass(std::string_view bytes) {
  Socks5UserPass login;
  if (bytes.empty()) return login;
  if (byteAt(bytes, 0) != socks5::kUserPassVersion) {
    login.status = ParseStatus::Invalid;
    return login;
  }
  if (bytes.size() < 2) return login;
  const std::size_t userLength = byteAt(bytes, 1);
  // The password length sits after the user name, so its place is known just once the user length
  // is. For 01 01 75 02 70 77 the user takes byte 2, the password length is at 3 and total is 6.
  if (bytes.size() < 2 + userLength + 1) return login;
  const std::size_t passwordLength = byteAt(bytes, 2 + userLength);
  const std::size_t total = 2 + userLength + 1 + passwordLength;
  if (bytes.size() < total) return login;
  login.user.assign(bytes.substr(2, userLength));
  login.password.assign(bytes.substr(3 + userLength, passwordLength));
  login.consumed = total;
  login.status = ParseStatus::Complete;
  return login;
}

Socks5MethodChoice parseSocks5MethodChoice(std::string_view bytes) {
  // The same version is given twice, so here nothing but 5 is taken.
  const auto answer = parseTwoByteAnswer(bytes, socks5::kVersion, socks5::kVersion);
  // Until the answer is complete the method reads as none acceptable, so it cannot be mistaken for
  // method 0, no login.
  return {answer.status, answer.status == ParseStatus::Complete ? answer.value : socks5::kMethodNoneAcceptable};
}

Socks5LoginStatus parseSocks5LoginStatus(std::string_view bytes) {
  // Some servers answer the sub-negotiation with the SOCKS version instead of 1.
  const auto answer = parseTwoByteAnswer(bytes, socks5::kUserPassVersion, socks5::kVersion);
  // Zero alone means accepted, and an unfinished answer counts as not accepted: 01 00 and 05 00
  // both pass, 01 01 does not.
  return {answer.status, answer.status == ParseStatus::Complete && answer.value == 0};
}

Socks5ReplyParse parseSocks5Reply(std::string_view bytes) {
  Socks5ReplyParse reply;
  if (bytes.empty()) return reply;
  if (byteAt(bytes, 0) != socks5::kVersion) {
    reply.status = ParseStatus::Invalid;
    return reply;
  }
  if (bytes.size() < 4) return reply;
  // Stored before the reply is whole, and its default of 0 equals Succeeded, so status has to be
  // checked before code is used.
  reply.code = byteAt(bytes, 1);
  bool needMore = false;
  const auto blockLength = addressBlockLength(byteAt(bytes, 3), bytes, 3, needMore);
  if (needMore) return reply;
  if (blockLength == 0) {
    reply.status = ParseStatus::Invalid;
    return reply;
  }
  // The bound address is skipped, not returned, but its bytes must all arrive. Otherwise the rest
  // would be read as relayed data; an IPv4 reply takes 3 + 7 = 10 bytes.
  if (bytes.size() < 3 + blockLength) return reply;
  reply.consumed = 3 + blockLength;
  reply.status = ParseStatus::Complete;
  return reply;
}

std::string socks5ReplyText(std::uint8_t code) {
  switch (code) {
    case socks5::Succeeded: return "succeeded";
    case socks5::GeneralFailure: return "general SOCKS server failure";
    case socks5::NotAllowed: return "connection not allowed by ruleset";
    case socks5::NetworkUnreachable: return "network unreachable";
    case socks5::HostUnreachable: return "host unreachable";
    case socks5::ConnectionRefused: return "connection refused";
    case socks5::TtlExpired: return "TTL expired";
    case socks5::CommandNotSupported: return "command not supported";
    case socks5::AddressTypeNotSupported: return "address type not supported";
    // to_string widens the byte to an int, so code 9 reads "unknown reply code 9".
    default: return "unknown reply code " + std::to_string(code);
  }
}

}  // namespace engine::sps
