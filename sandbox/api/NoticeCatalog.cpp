/*
 * Turns two fixed tables, news and messages, into lists of notices for one language and one server
 * address. The tables hold text in several languages with the placeholders {base} and {tick} still
 * in it; they are built on first use and not changed afterwards. A call to news() or messages()
 * picks its table and passes it to inLanguage, which chooses the language, copies the text and
 * fills the placeholders in the copy. Because the tables stay untouched, calls with different
 * languages or addresses don't affect one another.
 */
#include "NoticeCatalog.h"

#include <map>

namespace sandbox {
namespace {

// A green tick drawn inline as an SVG data address (no fetch).
constexpr std::string_view kTick =
    "data:image/svg+xml;base64,"
    "PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHdpZHRoPSIxNCIgaGVpZ2h0PSIxNCIgdmlld0JveD0iMCAwIDE0IDE0Ij48"
    "Y2lyY2xlIGN4PSI3IiBjeT0iNyIgcj0iNiIgZmlsbD0iIzEyQTM3QSIvPjxwYXRoIGQ9Ik00IDcuMmwyIDIgNC00LjQiIHN0cm9rZT0iI2ZmZiIg"
    "c3Ryb2tlLXdpZHRoPSIxLjYiIGZpbGw9Im5vbmUiIHN0cm9rZS1saW5lY2FwPSJyb3VuZCIvPjwvc3ZnPg==";

using Texts = std::map<std::string, NoticeText, std::less<>>;

// One notice in all its languages. What doesn't depend on the language sits beside the texts, so a
// translation can't give a notice a different id, time or type.
struct Entry {
  // The ids don't repeat within a table or between the two: news uses 301 to 303 and messages 501
  // to 503. Nothing here checks this, so a new entry has to keep to it by hand.
  std::int64_t id;
  // Kept as written text, year first and time last, and never parsed here. The pointer refers to a
  // string literal, which lives as long as the program.
  const char* createTime;
  // Passed on unchanged. In both tables the first entry has 1 and the others have 0.
  std::int64_t showType;
  // Only the starting value; this table is const and doesn't follow later changes. Both tables
  // contain entries with true and with false, so a caller meets both cases from the start.
  bool readAtStart;
  // Codes are matched exactly, in lower case as written in the tables: "zh-tw" is found, "zh-TW"
  // is not and gets the English text.
  Texts texts;  // by language code; "en" always present
};

// The maintenance notice: a picture the server draws, the inline tick and a status link.
std::string maintenanceBody(const char* greeting, const char* paragraph, const char* statusLabel) {
  // The placeholders must stay in the text here, because the table is built once while the server
  // address can differ from call to call. The arguments are inserted as raw HTML: that lets a
  // paragraph use bold tags and the ndash entity, but it also means that a literal ampersand or
  // angle bracket in a translation has to be written as an entity.
  return std::string("<p>") + greeting + "</p><p>" + paragraph +
         "</p><p><img src=\"{base}/static/notice-maintenance.png\" width=\"520\" height=\"160\"></p>"
         "<p><img src=\"{tick}\" width=\"14\" height=\"14\"> " +
         statusLabel + " <a href=\"https://sandbox.test/status\">sandbox.test/status</a></p>";
}

// The support-hours notice: an SVG chart the server serves and a help link.
std::string hoursBody(const char* paragraph, const char* linkText) {
  // Needs {base} alone, since this notice has no tick. As in maintenanceBody, the paragraph and
  // link text go in unescaped. The picture's size is fixed in the markup, so it is the same for
  // all languages.
  return std::string("<p>") + paragraph +
         "</p><p><img src=\"{base}/static/notice-hours.svg\" width=\"480\" height=\"120\"></p>"
         "<p><a href=\"https://sandbox.test/help/support-hours\">" +
         linkText + "</a></p>";
}

// Builds a paragraph and a second sentence with a link inside it. The sentence comes in three
// parts because the words around the link differ by language: "See the ", "return record" and "."
// give the English one, while the Thai one passes an empty last part.
std::string returnBody(const char* paragraph, const char* before, const char* linkText, const char* after) {
  // No blank is added around the link, so the parts must bring their own. English ends its first
  // part with one; Chinese has none, as the language doesn't put blanks between words.
  return std::string("<p>") + paragraph + "</p><p>" + before +
         "<a href=\"https://sandbox.test/return-record\">" + linkText + "</a>" + after + "</p>";
}

// Hands out the news table by reference. The reference stays valid for the rest of the run because
// the table is a static local, and const keeps callers from altering text that later calls will
// read again.
const std::vector<Entry>& newsEntries() {
  // Built on the first call only; the language guarantees that this happens once even when several
  // threads arrive together. Entries stand newest first and nothing sorts them later, so a new one
  // belongs at its place by time. The three strings of a text are positional: two short plain
  // ones, then the content, which is HTML for 301 and 303 and a plain sentence for 302. A reader
  // of the content has to cope with both forms.
  static const std::vector<Entry> entries = {
      {301, "2024-06-10 09:30:00", 1, false,
       Texts{
           {"en", {"Scheduled maintenance of the US West exits on 14 June",
                   "US West lines pause for about 30 minutes; other regions are not affected.",
                   maintenanceBody("Dear customer,",
                                   "On <b>14 June, 02:00&ndash;02:30 UTC</b> the US West exit servers are upgraded. "
                                   "Lines of that region pause for about 30 minutes; bound ports reconnect by "
                                   "themselves afterwards.",
                                   "Live status:")}},
           {"zh-tw", {"6 月 14 日美國西部出口例行維護", "美國西部線路暫停約 30 分鐘，其他地區不受影響。",
                      maintenanceBody("親愛的用戶：",
                                      "<b>6 月 14 日 02:00&ndash;02:30 (UTC)</b> 美國西部出口伺服器將進行升級。"
                                      "該地區線路暫停約 30 分鐘，之後已綁定的連接埠會自動重新連線。",
                                      "即時狀態：")}},
           {"vi", {"Bảo trì định kỳ cổng ra Miền Tây Hoa Kỳ ngày 14/6",
                   "Các tuyến Miền Tây Hoa Kỳ tạm dừng khoảng 30 phút; các khu vực khác không bị ảnh hưởng.",
                   maintenanceBody("Kính gửi quý khách,",
                                   "Vào <b>ngày 14/6, 02:00&ndash;02:30 UTC</b>, các máy chủ cổng ra Miền Tây Hoa Kỳ "
                                   "được nâng cấp. Các tuyến của khu vực này tạm dừng khoảng 30 phút; các cổng đã "
                                   "gắn sẽ tự kết nối lại sau đó.",
                                   "Trạng thái trực tiếp:")}},
           {"id", {"Pemeliharaan terjadwal exit AS Barat pada 14 Juni",
                   "Jalur AS Barat berhenti sekitar 30 menit; wilayah lain tidak terpengaruh.",
                   maintenanceBody("Pelanggan yang terhormat,",
                                   "Pada <b>14 Juni, 02.00&ndash;02.30 UTC</b> server exit AS Barat ditingkatkan. "
                                   "Jalur wilayah tersebut berhenti sekitar 30 menit; port yang terikat tersambung "
                                   "kembali dengan sendirinya setelahnya.",
                                   "Status langsung:")}},
           {"fr", {"Maintenance programmée des sorties Ouest des États-Unis le 14 juin",
                   "Les lignes de l'Ouest des États-Unis s'interrompent environ 30 minutes ; les autres régions "
                   "ne sont pas concernées.",
                   maintenanceBody("Cher client,",
                                   "Le <b>14 juin, de 02:00 à 02:30 UTC</b>, les serveurs de sortie de l'Ouest des "
                                   "États-Unis sont mis à niveau. Les lignes de cette région s'interrompent environ "
                                   "30 minutes ; les ports liés se reconnectent ensuite d'eux-mêmes.",
                                   "État en direct :")}},
           {"nl", {"Gepland onderhoud van de VS-West-exits op 14 juni",
                   "VS-West-lijnen pauzeren ongeveer 30 minuten; andere regio's merken niets.",
                   maintenanceBody("Beste klant,",
                                   "Op <b>14 juni, 02:00&ndash;02:30 UTC</b> worden de exitservers van VS-West "
                                   "bijgewerkt. Lijnen in die regio pauzeren ongeveer 30 minuten; gekoppelde poorten "
                                   "maken daarna vanzelf weer verbinding.",
                                   "Actuele status:")}},
           {"th", {"การบำรุงรักษาตามกำหนดของทางออกสหรัฐฯ ฝั่งตะวันตก 14 มิถุนายน",
                   "สายของสหรัฐฯ ฝั่งตะวันตกหยุดชั่วคราวประมาณ 30 นาที ภูมิภาคอื่นไม่ได้รับผลกระทบ",
                   maintenanceBody("เรียนลูกค้า",
                                   "วันที่ <b>14 มิถุนายน เวลา 02:00&ndash;02:30 UTC</b> "
                                   "จะมีการอัปเกรดเซิร์ฟเวอร์ทางออกสหรัฐฯ ฝั่งตะวันตก "
                                   "สายในภูมิภาคนั้นจะหยุดประมาณ 30 นาที หลังจากนั้นพอร์ตที่ผูกไว้จะเชื่อมต่อใหม่เอง",
                                   "สถานะล่าสุด:")}},
           {"ru", {"Плановые работы на выходах «США Запад» 14 июня",
                   "Линии региона «США Запад» остановятся примерно на 30 минут; другие регионы не затронуты.",
                   maintenanceBody("Уважаемый клиент!",
                                   "<b>14 июня с 02:00 до 02:30 UTC</b> обновляются выходные серверы региона "
                                   "«США Запад». Линии этого региона остановятся примерно на 30 минут; привязанные "
                                   "порты затем переподключатся сами.",
                                   "Состояние в реальном времени:")}},
       }},
      {302, "2024-05-28 14:00:00", 0, true,
       Texts{
           {"en", {"New cities in Germany and Japan", "Munich, Hamburg and Osaka are now in the line list.",
                   "Munich, Hamburg and Osaka join the ISP line list. Filter by city to find them."}},
           {"zh-tw", {"德國與日本新增城市", "慕尼黑、漢堡與大阪現已加入線路清單。",
                      "慕尼黑、漢堡與大阪已加入 ISP 線路清單，可依城市篩選找到它們。"}},
           {"vi", {"Thêm thành phố mới ở Đức và Nhật Bản", "Munich, Hamburg và Osaka đã có trong danh sách tuyến.",
                   "Munich, Hamburg và Osaka đã được thêm vào danh sách tuyến ISP. Lọc theo thành phố để tìm chúng."}},
           {"id", {"Kota baru di Jerman dan Jepang", "Munich, Hamburg, dan Osaka kini ada di daftar jalur.",
                   "Munich, Hamburg, dan Osaka bergabung ke daftar jalur ISP. Saring menurut kota untuk "
                   "menemukannya."}},
           {"fr", {"Nouvelles villes en Allemagne et au Japon",
                   "Munich, Hambourg et Osaka figurent désormais dans la liste des lignes.",
                   "Munich, Hambourg et Osaka rejoignent la liste des lignes ISP. Filtrez par ville pour les "
                   "trouver."}},
           {"nl", {"Nieuwe steden in Duitsland en Japan", "München, Hamburg en Osaka staan nu in de lijnenlijst.",
                   "München, Hamburg en Osaka zijn toegevoegd aan de ISP-lijnenlijst. Filter op stad om ze te "
                   "vinden."}},
           {"th", {"เพิ่มเมืองใหม่ในเยอรมนีและญี่ปุ่น", "มิวนิก ฮัมบูร์ก และโอซากาอยู่ในรายการสายแล้ว",
                   "มิวนิก ฮัมบูร์ก และโอซากาเข้าร่วมรายการสาย ISP แล้ว กรองตามเมืองเพื่อค้นหา"}},
           {"ru", {"Новые города в Германии и Японии", "Мюнхен, Гамбург и Осака теперь в списке линий.",
                   "Мюнхен, Гамбург и Осака добавлены в список линий ISP. Отфильтруйте по городу, чтобы найти "
                   "их."}},
       }},
      {303, "2024-05-20 11:15:00", 0, false,
       Texts{
           {"en", {"Support hours during the summer holidays",
                   "Live chat answers from 08:00 to 22:00 UTC between 1 and 15 August.",
                   hoursBody("Between 1 and 15 August our team answers live chat from 08:00 to 22:00 UTC. E-mails "
                             "sent outside these hours are answered the next morning.",
                             "All support hours")}},
           {"zh-tw", {"暑假期間的客服時間", "8 月 1 日至 15 日，線上客服服務時間為 08:00 至 22:00 (UTC)。",
                      hoursBody("8 月 1 日至 15 日，我們的團隊於 08:00 至 22:00 (UTC) 回覆線上客服。"
                                "在此時段以外寄出的電子郵件將於隔天早上回覆。",
                                "所有客服時間")}},
           {"vi", {"Giờ hỗ trợ trong kỳ nghỉ hè", "Từ 1 đến 15/8, trò chuyện trực tuyến trả lời từ 08:00 đến 22:00 UTC.",
                   hoursBody("Từ ngày 1 đến 15/8, đội ngũ của chúng tôi trả lời trò chuyện trực tuyến từ 08:00 đến "
                             "22:00 UTC. Email gửi ngoài giờ này sẽ được trả lời vào sáng hôm sau.",
                             "Tất cả giờ hỗ trợ")}},
           {"id", {"Jam dukungan selama libur musim panas",
                   "Obrolan langsung dijawab pukul 08.00–22.00 UTC pada 1–15 Agustus.",
                   hoursBody("Pada 1 hingga 15 Agustus tim kami menjawab obrolan langsung pukul 08.00 sampai 22.00 "
                             "UTC. Email yang dikirim di luar jam tersebut dijawab keesokan paginya.",
                             "Semua jam dukungan")}},
           {"fr", {"Horaires du support pendant les vacances d'été",
                   "Le chat répond de 08:00 à 22:00 UTC du 1er au 15 août.",
                   hoursBody("Du 1er au 15 août, notre équipe répond sur le chat de 08:00 à 22:00 UTC. Les e-mails "
                             "envoyés en dehors de ces heures reçoivent une réponse le lendemain matin.",
                             "Tous les horaires du support")}},
           {"nl", {"Supporttijden tijdens de zomervakantie",
                   "De livechat antwoordt van 1 tot 15 augustus van 08:00 tot 22:00 UTC.",
                   hoursBody("Van 1 tot 15 augustus beantwoordt ons team de livechat van 08:00 tot 22:00 UTC. "
                             "E-mails buiten deze uren worden de volgende ochtend beantwoord.",
                             "Alle supporttijden")}},
           {"th", {"เวลาทำการฝ่ายสนับสนุนช่วงวันหยุดฤดูร้อน",
                   "แชทสดตอบเวลา 08:00 ถึง 22:00 UTC ระหว่างวันที่ 1 ถึง 15 สิงหาคม",
                   hoursBody("ระหว่างวันที่ 1 ถึง 15 สิงหาคม ทีมงานตอบแชทสดเวลา 08:00 ถึง 22:00 UTC "
                             "อีเมลที่ส่งนอกเวลาดังกล่าวจะได้รับคำตอบในเช้าวันถัดไป",
                             "เวลาทำการทั้งหมด")}},
           {"ru", {"Часы поддержки во время летних каникул",
                   "С 1 по 15 августа чат отвечает с 08:00 до 22:00 UTC.",
                   hoursBody("С 1 по 15 августа наша команда отвечает в чате с 08:00 до 22:00 UTC. На письма, "
                             "отправленные в другое время, мы ответим на следующее утро.",
                             "Все часы поддержки")}},
       }},
  };
  // The same vector on each call, so the bodies are put together once however often the list is
  // requested.
  return entries;
}

// The counterpart of newsEntries for account messages, with the same lifetime and the same rules
// for order and language. Keeping the two apart lets each public method return its own list
// without filtering.
const std::vector<Entry>& messageEntries() {
  // The three entries cover three forms of content: 501 has HTML with a link, 502 a plain sentence
  // and 503 an empty string, where the second string already says everything. The empty content is
  // deliberate data, so code that handles messages can't assume that there is a body to show.
  static const std::vector<Entry> entries = {
      {501, "2024-06-09 18:12:45", 1, false,
       Texts{
           {"en", {"Balance return credited", "12 unavailable IPs were returned to your balance.",
                   returnBody("12 IPs that failed their check on 9 June were returned to your balance.", "See the ",
                              "return record", ".")}},
           {"zh-tw", {"餘額退還已入帳", "12 個不可用的 IP 已退回您的餘額。",
                      returnBody("6 月 9 日檢測失敗的 12 個 IP 已退回您的餘額。", "查看", "退還紀錄", "。")}},
           {"vi", {"Đã hoàn trả số dư", "12 IP không khả dụng đã được hoàn vào số dư của bạn.",
                   returnBody("12 IP kiểm tra thất bại ngày 9/6 đã được hoàn vào số dư của bạn.", "Xem ",
                              "lịch sử hoàn trả", ".")}},
           {"id", {"Pengembalian saldo telah dikreditkan", "12 IP yang tidak tersedia dikembalikan ke saldo Anda.",
                   returnBody("12 IP yang gagal diperiksa pada 9 Juni telah dikembalikan ke saldo Anda.", "Lihat ",
                              "catatan pengembalian", ".")}},
           {"fr", {"Remboursement crédité", "12 IP indisponibles ont été recréditées sur votre solde.",
                   returnBody("12 IP dont la vérification a échoué le 9 juin ont été recréditées sur votre solde.",
                              "Consultez l'", "historique des remboursements", ".")}},
           {"nl", {"Saldoteruggave bijgeschreven", "12 onbruikbare IP's zijn teruggeboekt naar je saldo.",
                   returnBody("12 IP's die op 9 juni hun controle niet doorstonden, zijn teruggeboekt naar je saldo.",
                              "Bekijk het ", "teruggaveoverzicht", ".")}},
           {"th", {"คืนยอดคงเหลือเรียบร้อยแล้ว", "IP ที่ใช้ไม่ได้ 12 รายการถูกคืนเข้ายอดคงเหลือของคุณแล้ว",
                   returnBody("IP 12 รายการที่ตรวจสอบไม่ผ่านเมื่อวันที่ 9 มิถุนายนถูกคืนเข้ายอดคงเหลือของคุณแล้ว", "ดู",
                              "ประวัติการคืน", "")}},
           {"ru", {"Возврат зачислен на баланс", "12 недоступных IP возвращены на ваш баланс.",
                   returnBody("12 IP, не прошедших проверку 9 июня, возвращены на ваш баланс.", "Смотрите ",
                              "историю возвратов", ".")}},
       }},
      {502, "2024-05-01 08:00:00", 0, true,
       Texts{
           {"en", {"Welcome to the sandbox", "Your account is ready.", "Your account is ready to use."}},
           {"zh-tw", {"歡迎使用沙盒", "您的帳號已就緒。", "您的帳號已可以使用。"}},
           {"vi", {"Chào mừng đến với sandbox", "Tài khoản của bạn đã sẵn sàng.",
                   "Tài khoản của bạn đã sẵn sàng để sử dụng."}},
           {"id", {"Selamat datang di sandbox", "Akun Anda sudah siap.", "Akun Anda siap digunakan."}},
           {"fr", {"Bienvenue dans le bac à sable", "Votre compte est prêt.", "Votre compte est prêt à l'emploi."}},
           {"nl", {"Welkom in de sandbox", "Je account is klaar.", "Je account is klaar voor gebruik."}},
           {"th", {"ยินดีต้อนรับสู่แซนด์บ็อกซ์", "บัญชีของคุณพร้อมแล้ว", "บัญชีของคุณพร้อมใช้งานแล้ว"}},
           {"ru", {"Добро пожаловать в песочницу", "Ваш аккаунт готов.", "Ваш аккаунт готов к работе."}},
       }},
      {503, "2024-04-22 16:40:00", 0, true,
       Texts{
           {"en", {"Sign-in password changed", "The sign-in password of your account was changed on 22 April.", ""}},
           {"zh-tw", {"登入密碼已變更", "您的帳號登入密碼已於 4 月 22 日變更。", ""}},
           {"vi", {"Đã đổi mật khẩu đăng nhập", "Mật khẩu đăng nhập của tài khoản đã được đổi vào ngày 22/4.", ""}},
           {"id", {"Kata sandi masuk diubah", "Kata sandi masuk akun Anda diubah pada 22 April.", ""}},
           {"fr", {"Mot de passe de connexion modifié",
                   "Le mot de passe de connexion de votre compte a été modifié le 22 avril.", ""}},
           {"nl", {"Inlogwachtwoord gewijzigd", "Het inlogwachtwoord van je account is op 22 april gewijzigd.", ""}},
           {"th", {"เปลี่ยนรหัสผ่านเข้าสู่ระบบแล้ว", "รหัสผ่านเข้าสู่ระบบของบัญชีคุณถูกเปลี่ยนเมื่อวันที่ 22 เมษายน", ""}},
           {"ru", {"Пароль для входа изменён", "Пароль для входа в ваш аккаунт был изменён 22 апреля.", ""}},
       }},
  };
  // Still without any filled-in address; the entries go through inLanguage like the news does.
  return entries;
}

// Replaces in place, so the caller must own the string. A value shorter or longer than the
// placeholder is fine, and a text without the placeholder is left alone. The placeholder must not
// be empty: an empty one is found at every position and the loop would not end.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  // The search goes on behind the inserted value, so a value that contains the placeholder itself
  // can't cause an endless loop. With "{base}/x {base}/y" and the value "abc", the first match is
  // at 0, the search resumes at 3 in "abc/x {base}/y" and finds the second at 6.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    // Shifts the rest of the text, which is why the next start is counted from the value's length
    // and not from the placeholder's.
    text.replace(at, placeholder.size(), value);
  }
}

// The one path from table to result, shared by both lists so that language fallback and
// placeholders work alike for them. An unknown or empty code is no error.
std::vector<CatalogNotice> inLanguage(const std::vector<Entry>& entries, const std::string& code,
                                      const std::string& base) {
  std::vector<CatalogNotice> out;
  // Every entry yields exactly one notice, in table order, so the number and order of notices are
  // the same in all languages.
  for (const Entry& entry : entries) {
    auto found = entry.texts.find(code);
    // The fallback works per entry, so one missing translation shows that notice in English and
    // leaves the others in the chosen language. The result is used without another check, so an
    // entry without "en" would dereference the end iterator.
    if (found == entry.texts.end()) found = entry.texts.find("en");
    // Has to be a copy: filling the table's own text would fix the first caller's address in it
    // for all later calls.
    NoticeText text = found->second;
    // Only the content is searched, so a placeholder in one of the two short strings would reach
    // the client as written. The address is followed by "/static/" in the bodies, so it should
    // come without a slash at its end.
    replaceAll(text.content, "{base}", base);
    // The base64 data address contains no braces, so this step can't bring in a new {base} that
    // the step before has missed.
    replaceAll(text.content, "{tick}", kTick);
    // The values are matched to CatalogNotice by position, so their order here must follow its
    // members. The text can be moved because this copy isn't used again.
    out.push_back({entry.id, entry.createTime, entry.showType, entry.readAtStart, std::move(text)});
  }
  return out;
}

}  // namespace

// The base is needed for the pictures in 301 and 303; 302 reads the same whatever is passed.
std::vector<CatalogNotice> NoticeCatalog::news(const std::string& code, const std::string& base) {
  return inLanguage(newsEntries(), code, base);
}

// Takes the same arguments as news(), though none of the present messages contains a placeholder,
// so here the base doesn't change the text. A message with a picture could use {base} without a
// change to this method.
std::vector<CatalogNotice> NoticeCatalog::messages(const std::string& code, const std::string& base) {
  return inLanguage(messageEntries(), code, base);
}

}  // namespace sandbox
