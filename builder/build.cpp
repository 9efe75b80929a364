#include "builder/build.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "builder/host_file.h"
#include "builder/installer_reader.h"
#include "builder/payload_writer.h"
#include "builder/pe_writer.h"

namespace fs = std::filesystem;

std::string find_stub(const std::string& builder_program) {
    if (const char* env = std::getenv("VARNOOK_STUB"); env && *env)
        return env;
    std::error_code ec;
    fs::path beside = fs::path(builder_program).parent_path() / "varnook.exe";
    if (!builder_program.empty() && fs::is_regular_file(beside, ec))
        return beside.string();
    return "";
}

namespace {

// The signed installer read back as the installer reads itself: its payload opens
// and its uninstaller image, stub checksum compared, is made.
bool read_signed_installer(const std::string& path, String& image, std::string& error) {
    if (!read_host_file(path, image)) {
        error = "cannot read the signed installer " + path;
        return false;
    }
    OpenedInstaller opened;
    if (!open_installer(image, opened, error)) {
        error = "the signed installer does not open: " + error;
        return false;
    }
    if (find_certificate_table(opened.image, opened.payload.section.pe_header).size == 0) {
        error = "the signing tool wrote no signature into " + path;
        return false;
    }
    String uninstaller;
    if (int code = uninstaller_image_of(opened, uninstaller); code != 0) {
        error = "the signed installer fails its own check: " + damaged_payload_text(code);
        return false;
    }
    return true;
}

// Signs the installer written to `part`, through a copy beside it that the signing
// tool reads, and reads the result back into `image`.
bool sign_written_installer(const SigningRequest& signing, const Product& product, const fs::path& part,
                            String& image, std::string& error) {
    fs::path unsigned_part = fs::path(product.output);
    unsigned_part += ".unsigned.part";
    std::error_code ec;
    fs::rename(part, unsigned_part, ec);
    if (ec) {
        error = "cannot rename " + part.string() + ": " + ec.message();
        return false;
    }
    bool done = sign_file(signing, product.script.default_product_name.c_str(), unsigned_part.string(),
                          part.string(), error) &&
                read_signed_installer(part.string(), image, error);
    fs::remove(unsigned_part, ec);
    return done;
}

} // namespace

bool build_installer(const Product& product, const String& stub, BuildResult& result, std::string& error,
                     const PayloadProgressFn& progress, const SigningRequest& signing) {
    result = BuildResult();
    BuiltPayload payload;
    if (!write_payload(product.script, product.files, product.payload, payload, error, progress))
        return false;
    String image;
    if (!append_payload_section(stub, payload.section, image, error)) {
        error = "the stub " + product.stub + ": " + error;
        return false;
    }

    fs::path output(product.output);
    fs::path folder = output.parent_path();
    std::vector<std::pair<fs::path, const String*>> outputs = {{output, &image}};
    for (size_t i = 0; i < payload.volumes.size(); ++i)
        outputs.emplace_back(folder / payload.volume_names[i], &payload.volumes[i]);

    std::vector<fs::path> temporaries;
    auto discard = [&temporaries]() {
        std::error_code ec;
        for (const fs::path& t : temporaries)
            fs::remove(t, ec);
    };
    for (const auto& [path, bytes] : outputs) {
        fs::path temporary = path;
        temporary += ".part";
        temporaries.push_back(temporary);
        if (!write_host_file(temporary.string(), bytes->c_str(), static_cast<size_t>(bytes->length()))) {
            error = "cannot write " + temporary.string();
            discard();
            return false;
        }
    }
    if (signing.requested() && !sign_written_installer(signing, product, temporaries[0], image, error)) {
        discard();
        return false;
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        std::error_code ec;
        fs::rename(temporaries[i], outputs[i].first, ec);
        if (ec) {
            error = "cannot write " + outputs[i].first.string() + ": " + ec.message();
            discard();
            return false;
        }
        result.written.push_back(outputs[i].first.string());
    }
    result.installer_size = image.length();
    result.payload_bytes = payload.section.length();
    for (const String& v : payload.volumes)
        result.payload_bytes += v.length();
    for (const FileRecord& f : product.files)
        result.file_bytes += f.data.length();
    return true;
}
