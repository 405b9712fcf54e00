// quenby_location_data ISO_CODES_JSON_DIR OUT_DIR
// Writes the stand-in's location data: OUT/areaList.json, ispList.json and postalList.json
// (plain JSON, as the stand-in serves them), OUT/json/ the same three enciphered with the
// development key (the application's bundled assets) and OUT/LocationDocuments.cpp.
#include <boost/json/serialize.hpp>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "CipherSettings.h"
#include "LocationDocumentsWriter.h"
#include "LocationSources.h"
#include "SandboxCipher.h"

namespace {

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Inserting into a stream that failed to open sets its error state too, so the one test below
  // reports both a failed open and a failed write.
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quenby_location_data ISO_CODES_JSON_DIR OUT_DIR\n";
    return 2;
  }
  // The database's own (English) names, whatever the build machine's locale.
  setenv("LANGUAGE", "C", 1);
  // Both settings must come before the cities are read. The state aliases are keyed by names such
  // as "DE:Bavaria"; a translated name could match neither an alias nor a subdivision, and that
  // stops the build.
  std::setlocale(LC_ALL, "C");
  try {
    sandbox::WorldInputs inputs;
    inputs.countryCodes = sandbox::readIsoCountryCodes(argv[1]);
    inputs.subdivisions = sandbox::readIsoSubdivisions(argv[1]);
    inputs.cities = sandbox::readGeonamesCities();
    inputs.sold = sandbox::soldCountries();
    inputs.stateAliases = sandbox::geonamesStateAliases();
    // Throws when a region or a featured city cannot be matched, and since nothing has been
    // written yet, earlier output stays untouched.
    const auto world = sandbox::buildLocationWorld(inputs);

    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out / "json");
    // Each document is serialized once, and the plain file, the enciphered file and the generated
    // source all take this same text, so they cannot drift apart.
    const sandbox::DocumentTexts texts{boost::json::serialize(sandbox::areaDocument(world)),
                                       boost::json::serialize(sandbox::ispDocument(world)),
                                       boost::json::serialize(sandbox::postalDocument(world))};
    const sandbox::SandboxCipher cipher(brindle::CipherSettings::developmentDefaults().key);
    // The pairs hold pointers to avoid copying the documents; texts outlives the loop.
    for (const auto& [name, text] : {std::pair{"areaList.json", &texts.area}, std::pair{"ispList.json", &texts.isp},
                                     std::pair{"postalList.json", &texts.postal}}) {
      write(out / name, *text);
      write(out / "json" / name, cipher.encipher(*text));
    }
    write(out / "LocationDocuments.cpp", sandbox::locationDocumentsSource(world, texts));
    std::cout << world.countries.size() << " countries, " << world.catalogue.size() << " sold cities\n";
    return 0;
  } catch (const std::exception& error) {
    // Status 1 stands for a failure while reading, building or writing, 2 for wrong arguments.
    // Files written before the failure remain.
    std::cerr << "quenby_location_data: " << error.what() << "\n";
    return 1;
  }
}
