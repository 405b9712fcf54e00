/*
 * Answers a fixed set of paths with canned JSON envelopes and images, steered by the scenario held
 * in the shared SandboxData. The dispatcher matches the path, and the handlers that need an
 * account turn the session-id header into a user name and then into an account. What users do
 * during a run, such as reading or deleting notices and redeeming, goes into a shared state that
 * is touched only under its mutex. The notice list merges that state with the catalog's own flags,
 * so a notice marked read or deleted shows up as such in the next list.
 */
#include "WindowRoutes.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <charconv>

#include "NoticeCatalog.h"
#include "SandboxImages.h"

namespace sandbox {
namespace {

constexpr std::string_view kStaticPrefix = "/static/";
const char* const kRedeemCode = "SANDBOX-CDK";
const char* const kUsedRedeemCode = "USED-CDK";
constexpr std::int64_t kRedeemedIps = 100;

// The address a client used to reach this server, so the artwork is fetched from it too.
std::string ownBase(const SandboxRecord& request) {
  return std::string(request.tls ? "https://" : "http://") + request.header("Host");
}

// Handlers return this before they touch the state or the balance, so a call without a known
// session changes nothing.
ApiReply signInAgain() { return failure(2000, "Please sign in again"); }

std::optional<std::int64_t> parseId(const std::string& text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12" gives 12, while "", "12a", " 12" and a value beyond
  // 64 bits give nullopt. A leading minus is accepted, a leading plus is not.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

boost::json::object updateReply(SandboxScenario::Update update) {
  using U = SandboxScenario::Update;
  boost::json::object reply{{"desc",
                             "1. Faster start-up with many bound ports.\n2. The port-forward list remembers its "
                             "sort order.\n3. Fixes a rare crash when the network changes."},
                            {"down_url", "https://sandbox.test/download/quenby-s5-proxy-2.4.0.deb"},
                            {"show_version", "2.4.0"},
                            {"version", 240}};
  // force_update is sent as text, and yes has two spellings, "true" and "1". For unspecified the
  // member stays absent altogether.
  switch (update) {
    case U::optional: reply["force_update"] = "false"; break;
    case U::forced: reply["force_update"] = "true"; break;
    case U::forcedByOne: reply["force_update"] = "1"; break;
    case U::withoutDownload:
      reply["force_update"] = "true";
      // The member stays in the reply but is empty, so this update is forced and yet names nothing
      // to download.
      reply["down_url"] = "";
      break;
    case U::unspecified:
    case U::none: break;
  }
  return reply;
}

}  // namespace

std::optional<ApiReply> WindowRoutes::handle(const SandboxRecord& request) const {
  const std::string& path = request.path;
  // Everything under the prefix is settled in this block: a name that neither lookup knows ends in
  // nullopt and is not compared with the paths below.
  if (path.starts_with(kStaticPrefix)) {
    const std::string_view name = std::string_view(path).substr(kStaticPrefix.size());
    if (auto png = SandboxImages::png(name)) return ApiReply{200, "image/png", std::move(*png)};
    if (auto svg = SandboxImages::svg(name)) return ApiReply{200, "image/svg+xml", std::move(*svg)};
    return std::nullopt;
  }
  if (path == "/v1/popup") return popup(request);
  if (path == "/v2/check_version") return checkVersion();
  if (path == "/v1/checkip") return checkIp();
  if (path == "/v1/ex_cdk") return exchangeCdk(request);
  if (path == "/v2/msg/notice_list") return noticeList(request);
  if (path == "/v2/msg/read_notice") return readNotice(request);
  if (path == "/v2/msg/all_notice") return allNotice(request);
  if (path == "/log/feedback") return feedback(request);
  return std::nullopt;
}

std::optional<SandboxAccount> WindowRoutes::signedIn(const SandboxRecord& request) const {
  // An unknown session ends here; for a known one the result of the account lookup is passed on.
  const auto user = userOf_(request.header("session-id"));
  if (!user) return std::nullopt;
  return data_.account(*user);
}

ApiReply WindowRoutes::popup(const SandboxRecord& request) const {
  if (!data_.scenario().popup) return envelope(-1, "no pop-up");
  // Built from the request's own host, so fetching the two images leads back to the /static/
  // branch of handle.
  const std::string base = ownBase(request);
  return success(boost::json::object{{"img", base + "/static/popup.png"},
                                     {"left_img", base + "/static/popup-left.png"},
                                     {"name", "Summer offer"},
                                     {"jump_url", "https://sandbox.test/offer/summer"},
                                     {"jump_type", 1},
                                     {"place", "home"}});
}

ApiReply WindowRoutes::checkVersion() const {
  const auto update = data_.scenario().update;
  // Answered with code 2 before any update is built, which is why updateReply has nothing to add
  // for none.
  if (update == SandboxScenario::Update::none) return envelope(2, "already the latest version");
  return success(updateReply(update));
}

ApiReply WindowRoutes::checkIp() const {
  if (data_.scenario().mainlandAddress) return envelope(-1, "Please use in non Chinese Mainland environment");
  return success(boost::json::object{{"ip", "203.0.113.45"}});
}

// One code redeems (the account's first redemption says so), one was used already, every
// other code is unknown.
ApiReply WindowRoutes::exchangeCdk(const SandboxRecord& request) const {
  const std::string code = request.formValue("cdkey");
  // The code is judged before the session, so a used or unknown code gets its own failure even
  // from a caller who is not signed in.
  if (code == kUsedRedeemCode) return failure(1, "This redeem code has already been used");
  if (code != kRedeemCode) return failure(1, "Invalid redeem code");
  const auto account = signedIn(request);
  if (!account) return signInAgain();
  bool first = false;
  {
    std::lock_guard lock(state_->mutex);
    // insert reports whether the name was new, so this is true once per user and false on each
    // later redemption. The code itself is not used up: redeeming again adds the amount again.
    first = state_->redeemed.insert(account->username).second;
  }
  // Both figures grow by 100 from the account copy fetched above: ipNum 20 and balance 0 become
  // 120 and 100.
  data_.setBalance(account->username, account->ipNum + kRedeemedIps, account->balance + kRedeemedIps);
  return success(boost::json::object{{"ip_num", kRedeemedIps}, {"first_cdk", first ? 1 : 0}});
}

ApiReply WindowRoutes::noticeList(const SandboxRecord& request) const {
  const auto account = signedIn(request);
  if (!account) return signInAgain();
  std::set<std::int64_t> read, deleted;
  {
    // The sets are copied out so that the lists can be built without holding the lock. For a user
    // not seen before, operator[] creates empty sets.
    std::lock_guard lock(state_->mutex);
    read = state_->read[account->username];
    deleted = state_->deleted[account->username];
  }
  auto listOf = [&](const std::vector<CatalogNotice>& notices) {
    boost::json::array list;
    for (const CatalogNotice& n : notices) {
      if (deleted.count(n.id)) continue;
      // Either source is enough: the catalog's initial flag or an id this user has marked. The
      // same id sets serve both lists, so messages and news are not told apart by them.
      const bool isRead = n.readAtStart || read.count(n.id);
      list.push_back({{"id", n.id},
                      {"title", n.text.title},
                      {"brief", n.text.brief},
                      {"content", n.text.content},
                      {"create_time", n.createTime},
                      {"show_type", n.showType},
                      {"is_read", isRead ? 1 : 0}});
    }
    return list;
  };
  const std::string language = request.formValue("lang");
  const std::string base = ownBase(request);
  return success(boost::json::object{{"msg", listOf(NoticeCatalog::messages(language, base))},
                                     {"notice", listOf(NoticeCatalog::news(language, base))}});
}

ApiReply WindowRoutes::readNotice(const SandboxRecord& request) const {
  const auto account = signedIn(request);
  if (!account) return signInAgain();
  const auto id = parseId(request.formValue("id"));
  const std::string type = request.formValue("type");
  // Checked before the lock, so a malformed request stores nothing. The id is only parsed here,
  // not looked up in the catalog.
  if (!id || (type != "read" && type != "delete")) return failure(1, "Invalid parameters");
  std::lock_guard lock(state_->mutex);
  // Ids are kept in sets, so repeating a request has no further effect. Reading and deleting are
  // recorded apart, and noticeList lets deletion win by skipping the notice.
  if (type == "read") state_->read[account->username].insert(*id);
  else state_->deleted[account->username].insert(*id);
  return success();
}

// The form's type must be one of the four the client offers, sent as its English text; the
// description may be anything but empty. The form itself is in the request records.
ApiReply WindowRoutes::feedback(const SandboxRecord& request) const {
  static const std::set<std::string> kTypes = {"Technical failure", "Consultation for use",
                                               "Optimization recommendations", "Others"};
  if (!kTypes.count(request.formValue("cate"))) return failure(1, "Unknown feedback type");
  if (request.formValue("content").empty()) return failure(1, "The description is empty");
  return success();
}

// The notice of the "Long-term Proxy" mode: only accounts holding a global balance get one.
ApiReply WindowRoutes::allNotice(const SandboxRecord& request) const {
  const auto account = signedIn(request);
  if (!account) return signInAgain();
  // A zero or negative balance still answers success, only without a record.
  if (account->balance <= 0) return success();
  return success(boost::json::object{
      {"id", 9001},
      {"title", "Your global balance can move to static proxies"},
      {"content",
       "<p>Your account holds a <b>global balance of " + std::to_string(account->balance) +
           " IPs</b>. It can be transferred to static ISP proxy packages at the same value.</p>"
           "<p>The transfer is free and takes effect at once.</p>"},
      {"url", "https://sandbox.test/pay/transfer"},
      {"create_time", "2024-06-01 10:00:00"}});
}

}  // namespace sandbox
