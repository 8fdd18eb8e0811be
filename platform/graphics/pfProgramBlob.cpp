/*
 * Builds a stored program from GLSL source and reads one back. Building blanks comments and
 * preprocessor lines, splits the text into tokens, and collects top-level uniform declarations
 * with any layout(binding = N). Samplers then get texture units and every other constant gets
 * consecutive registers. It writes a 16-byte little-endian header, one entry per constant and the
 * source with binding qualifiers blanked out. Reading applies the same unit and register limits to
 * each entry and requires the source to end exactly where the data does.
 */
#include "platform/graphics/pfProgramBlob.h"

#include <cctype>
#include <cstring>
#include <set>

namespace {

constexpr char magic[4] = {'P', 'F', 'P', 'R'};
constexpr uint16_t blobVersion = 1;
// Magic 4 bytes, version 2, stage 1, reserved 1, constant count 4 and source size 4: 16 bytes in
// all.
constexpr size_t headerSize = 16;

// Offsets into the cleaned text. Blanking keeps the text's length, so the same offsets also point
// into the original source.
struct Token {
    std::string text;
    size_t begin;
    size_t end;
};

// The text with comments and preprocessor lines blanked out (newlines kept), so that the
// scanner sees only declarations and code.
std::string blankCommentsAndDirectives(std::string_view source) {
    std::string clean(source);
    size_t i = 0;
    bool lineStart = true;
    while (i < clean.size()) {
        char c = clean[i];
        // A line comment is blanked up to its newline, which is kept.
        if (c == '/' && i + 1 < clean.size() && clean[i + 1] == '/') {
            while (i < clean.size() && clean[i] != '\n') clean[i++] = ' ';
            continue;
        }
        // Both delimiters are blanked along with the body, and newlines inside are kept; an
        // unclosed comment blanks the rest of the text.
        if (c == '/' && i + 1 < clean.size() && clean[i + 1] == '*') {
            clean[i++] = ' ';
            clean[i++] = ' ';
            while (i < clean.size() &&
                   !(clean[i] == '*' && i + 1 < clean.size() && clean[i + 1] == '/')) {
                if (clean[i] != '\n') clean[i] = ' ';
                ++i;
            }
            if (i < clean.size()) {
                clean[i++] = ' ';
                clean[i++] = ' ';
            }
            continue;
        }
        // '#' starts a directive only when just spaces precede it on its line; a '#' after code is
        // left alone.
        if (c == '#' && lineStart) {
            // A directive runs to the end of the line, continued by a backslash.
            while (i < clean.size() && clean[i] != '\n') {
                // A backslash before a newline blanks both, so the directive continues on the next
                // line.
                if (clean[i] == '\\' && i + 1 < clean.size() && clean[i + 1] == '\n') {
                    clean[i++] = ' ';
                }
                clean[i++] = ' ';
            }
            continue;
        }
        // lineStart survives spaces and tabs, so an indented '#' still counts.
        if (c == '\n') {
            lineStart = true;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            lineStart = false;
        }
        ++i;
    }
    return clean;
}

// Runs of letters, digits and underscores form one token, and every other non-space character is a
// token of its own: "vec4 a[2];" gives vec4, a, [, 2, ], ;.
std::vector<Token> tokenize(const std::string& text) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        size_t begin = i;
        if (std::isalnum(c) || c == '_') {
            while (i < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
                ++i;
            }
        } else {
            ++i;
        }
        tokens.push_back({text.substr(begin, i - begin), begin, i});
    }
    return tokens;
}

bool isNumber(const std::string& text, uint32_t& value) {
    // At most six decimal digits, so the value stays at or below 999999 and cannot overflow; signs
    // and hex are rejected.
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint32_t(c - '0');
    }
    return true;
}

bool isIdentifier(const std::string& text) {
    // A leading digit is rejected, because the tokenizer merges letters and digits into one token.
    return !text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_');
}

// The constant's type, component rows and columns for a GLSL type name.
bool readType(const std::string& name, pfProgramConstant& constant) {
    constant.rows = 1;
    constant.columns = 1;
    if (name == "float") {
        constant.type = pfConstantType::floatType;
    } else if (name == "int") {
        constant.type = pfConstantType::intType;
    } else if (name == "bool") {
        constant.type = pfConstantType::boolType;
    } else if (name == "sampler2D") {
        constant.type = pfConstantType::sampler2D;
    } else if (name == "samplerCube") {
        constant.type = pfConstantType::samplerCube;
    } else if (name.size() == 4 && name.compare(0, 3, "vec") == 0 && name[3] >= '2' &&
               name[3] <= '4') {
        constant.type = pfConstantType::floatType;
        constant.columns = uint8_t(name[3] - '0');
    } else if (name.size() == 5 && (name[0] == 'i' || name[0] == 'b') &&
               name.compare(1, 3, "vec") == 0 && name[4] >= '2' && name[4] <= '4') {
        constant.type = name[0] == 'i' ? pfConstantType::intType : pfConstantType::boolType;
        constant.columns = uint8_t(name[4] - '0');
    } else if (name.compare(0, 3, "mat") == 0 && (name.size() == 4 || name.size() == 6)) {
        char c = name[3];
        char r = name.size() == 6 ? name[5] : c;
        if (c < '2' || c > '4' || r < '2' || r > '4') return false;
        if (name.size() == 6 && name[4] != 'x') return false;
        constant.type = pfConstantType::floatType;
        constant.columns = uint8_t(c - '0');
        constant.rows = uint8_t(r - '0');
    } else {
        return false;
    }
    return true;
}

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

void putU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool take(size_t bytes, const uint8_t*& out) {
        // Comparing against size - at cannot overflow the way at + bytes could, and at never
        // passes size.
        if (bytes > size - at) return false;
        out = data + at;
        at += bytes;
        return true;
    }
    bool u8(uint32_t& value) {
        const uint8_t* p;
        if (!take(1, p)) return false;
        value = p[0];
        return true;
    }
    bool u16(uint32_t& value) {
        const uint8_t* p;
        if (!take(2, p)) return false;
        // Multi-byte fields are little-endian, matching putU16 and putU32.
        value = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        return true;
    }
    bool u32(uint32_t& value) {
        const uint8_t* p;
        if (!take(4, p)) return false;
        value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return true;
    }
};

}  // namespace

uint32_t pfRegisterCountOf(pfProgramStage stage) {
    return stage == pfProgramStage::vertex ? pfVertexRegisterCount : pfPixelRegisterCount;
}

bool pfBuildProgramBlob(pfProgramStage stage, std::string_view source, std::vector<uint8_t>& blob,
                        std::string* error) {
    // Scanning uses the cleaned text; stored is the original, which gets binding qualifiers
    // blanked and is embedded in the blob.
    std::string clean = blankCommentsAndDirectives(source);
    std::vector<Token> tokens = tokenize(clean);
    std::string stored(source);

    struct Pending {
        pfProgramConstant constant;
        int binding;  // -1 when none was given
    };
    std::vector<Pending> declared;
    // Braces and parentheses share one depth, so uniforms inside function bodies or parameter
    // lists are ignored. statementStart is the token after the last top-level ';' or closing '}',
    // which limits the layout search to the current declaration.
    int depth = 0;
    size_t statementStart = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i].text;
        if (t == "{" || t == "(") {
            ++depth;
        } else if (t == "}" || t == ")") {
            --depth;
            if (depth == 0 && t == "}") statementStart = i + 1;
        } else if (t == ";" && depth == 0) {
            statementStart = i + 1;
        }
        if (depth != 0 || t != "uniform") continue;

        // An optional layout(binding = N) before the keyword.
        int binding = -1;
        // Every layout token in the current statement must be exactly layout ( binding = N ) and
        // end before the uniform keyword; any other form fails. With two such qualifiers, the
        // later one wins.
        for (size_t j = statementStart; j < i; ++j) {
            if (tokens[j].text != "layout") continue;
            size_t k = j + 1;
            if (k + 4 < i && tokens[k].text == "(" && tokens[k + 1].text == "binding" &&
                tokens[k + 2].text == "=" && tokens[k + 4].text == ")") {
                uint32_t unit;
                // N must be a plain decimal number below the number of texture units.
                if (!isNumber(tokens[k + 3].text, unit) || unit >= pfTextureUnitCount) {
                    return fail(error, "bad texture unit in a binding qualifier");
                }
                binding = int(unit);
                // GLSL 3.30 has no binding qualifier: the stored text keeps the line
                // but not the qualifier.
                for (size_t p = tokens[j].begin; p < tokens[k + 4].end; ++p) {
                    if (stored[p] != '\n') stored[p] = ' ';
                }
            } else {
                return fail(error, "unsupported layout qualifier before a uniform");
            }
        }

        // One precision qualifier is skipped before the type.
        size_t k = i + 1;
        if (k < tokens.size() && (tokens[k].text == "lowp" || tokens[k].text == "mediump" ||
                                  tokens[k].text == "highp")) {
            ++k;
        }
        if (k >= tokens.size()) return fail(error, "uniform without a type");
        pfProgramConstant base;
        if (!readType(tokens[k].text, base)) {
            return fail(error, "unsupported uniform type " + tokens[k].text);
        }
        ++k;
        // Each name in a comma list shares the type and binding: "uniform vec4 a, b[3];" gives two
        // constants.
        for (;;) {
            if (k >= tokens.size() || !isIdentifier(tokens[k].text)) {
                return fail(error, "uniform without a name");
            }
            pfProgramConstant constant = base;
            constant.name = tokens[k].text;
            ++k;
            if (k < tokens.size() && tokens[k].text == "[") {
                uint32_t count;
                // The array size must be 1 to 65535 written in digits and closed by ']'.
                if (k + 2 >= tokens.size() || !isNumber(tokens[k + 1].text, count) ||
                    tokens[k + 2].text != "]" || count == 0 || count > 0xFFFF) {
                    return fail(error, "array size of " + constant.name + " must be a number");
                }
                if (constant.isSampler()) {
                    return fail(error, "sampler arrays are not supported: " + constant.name);
                }
                constant.elements = uint16_t(count);
                k += 3;
            }
            declared.push_back({constant, binding});
            if (k < tokens.size() && tokens[k].text == ",") {
                ++k;
                continue;
            }
            if (k < tokens.size() && tokens[k].text == ";") break;
            return fail(error, "cannot read the declaration of uniform " + constant.name);
        }
        // i is set to the token before ';' so that the loop's increment lands on the ';' and
        // resets statementStart.
        i = k - 1;
    }

    // Registers in declaration order; explicit texture units first, then the free ones.
    std::set<std::string> names;
    bool unitTaken[pfTextureUnitCount] = {};
    for (const Pending& p : declared) {
        // Every name is checked and every explicit unit reserved before any assignment, so free
        // units handed out below never collide with a later explicit binding.
        if (!names.insert(p.constant.name).second) {
            return fail(error, "uniform declared twice: " + p.constant.name);
        }
        if (p.constant.isSampler() && p.binding >= 0) {
            if (unitTaken[p.binding]) {
                return fail(error, "texture unit bound twice: " + p.constant.name);
            }
            unitTaken[p.binding] = true;
        }
    }
    std::vector<pfProgramConstant> constants;
    uint32_t nextRegister = 0;
    uint32_t registerLimit = pfRegisterCountOf(stage);
    for (Pending& p : declared) {
        pfProgramConstant& c = p.constant;
        if (c.isSampler()) {
            int unit = p.binding;
            // Unbound samplers take the lowest free unit in declaration order. If sampler B is
            // bound to unit 0 and sampler A, declared first, has no binding, A gets unit 1.
            for (uint32_t u = 0; unit < 0 && u < pfTextureUnitCount; ++u) {
                if (!unitTaken[u]) {
                    unitTaken[u] = true;
                    unit = int(u);
                }
            }
            if (unit < 0) return fail(error, "no texture unit left for " + c.name);
            c.registerIndex = uint16_t(unit);
            c.registerCount = 1;
        } else {
            // The check is written as a subtraction so it cannot overflow; nextRegister never
            // passes registerLimit.
            uint32_t count = c.elements * c.registersPerElement();
            if (count > registerLimit - nextRegister) {
                return fail(error, "constant registers run out at " + c.name);
            }
            c.registerIndex = uint16_t(nextRegister);
            c.registerCount = uint16_t(count);
            nextRegister += count;
        }
        constants.push_back(c);
    }

    // The blob is replaced only at this point, so failures found earlier leave the caller's blob
    // as it was.
    blob.clear();
    blob.insert(blob.end(), magic, magic + 4);
    putU16(blob, blobVersion);
    blob.push_back(uint8_t(stage));
    // The reserved byte; the reader accepts any value there.
    blob.push_back(0);
    putU32(blob, uint32_t(constants.size()));
    putU32(blob, uint32_t(stored.size()));
    // Each entry is a length byte, the name and 9 more bytes, so a non-empty name makes it at
    // least 11 bytes, which is the bound the reader relies on.
    for (const pfProgramConstant& c : constants) {
        if (c.name.size() > 255) return fail(error, "uniform name too long: " + c.name);
        blob.push_back(uint8_t(c.name.size()));
        blob.insert(blob.end(), c.name.begin(), c.name.end());
        blob.push_back(uint8_t(c.type));
        blob.push_back(c.rows);
        blob.push_back(c.columns);
        putU16(blob, c.elements);
        putU16(blob, c.registerIndex);
        putU16(blob, c.registerCount);
    }
    blob.insert(blob.end(), stored.begin(), stored.end());
    return true;
}

bool pfReadProgramBlob(const void* data, size_t size, pfProgramInfo& info) {
    // Checking the header size up front guarantees the first take succeeds, which is why its
    // result is not tested.
    if (!data || size < headerSize) return false;
    Reader r{static_cast<const uint8_t*>(data), size};
    const uint8_t* head;
    r.take(4, head);
    if (std::memcmp(head, magic, 4) != 0) return false;
    uint32_t version, stage, reserved, count, sourceSize;
    if (!r.u16(version) || version != blobVersion || !r.u8(stage) || !r.u8(reserved) ||
        !r.u32(count) || !r.u32(sourceSize)) {
        return false;
    }
    // Only the two known stages are accepted; any other byte rejects the blob.
    if (stage != uint32_t(pfProgramStage::vertex) && stage != uint32_t(pfProgramStage::pixel)) {
        return false;
    }
    pfProgramInfo out;
    out.stage = pfProgramStage(stage);
    uint32_t registerLimit = pfRegisterCountOf(out.stage);
    // Each constant takes at least 11 bytes, which bounds the count by the size.
    if (count > (size - r.at) / 11) return false;
    out.constants.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        pfProgramConstant c;
        uint32_t nameLength, type, rows, columns, elements, index, registers;
        const uint8_t* name;
        if (!r.u8(nameLength) || nameLength == 0 || !r.take(nameLength, name) || !r.u8(type) ||
            !r.u8(rows) || !r.u8(columns) || !r.u16(elements) || !r.u16(index) ||
            !r.u16(registers)) {
            return false;
        }
        // The type range relies on floatType through samplerCube being the first and last constant
        // types.
        if (type < uint32_t(pfConstantType::floatType) ||
            type > uint32_t(pfConstantType::samplerCube) || rows < 1 || rows > 4 || columns < 1 ||
            columns > 4 || elements < 1) {
            return false;
        }
        c.name.assign(reinterpret_cast<const char*>(name), nameLength);
        // A name with an embedded NUL byte is rejected.
        if (c.name.find('\0') != std::string::npos) return false;
        c.type = pfConstantType(type);
        c.rows = uint8_t(rows);
        c.columns = uint8_t(columns);
        c.elements = uint16_t(elements);
        c.registerIndex = uint16_t(index);
        c.registerCount = uint16_t(registers);
        // A sampler must name a valid unit and take one register and one element. Other constants
        // must take exactly the registers their shape needs and stay within the stage's limit;
        // index + registers fits easily in 32 bits.
        if (c.isSampler()) {
            if (index >= pfTextureUnitCount || registers != 1 || elements != 1) return false;
        } else if (registers != elements * c.registersPerElement() ||
                   index + registers > registerLimit) {
            return false;
        }
        out.constants.push_back(std::move(c));
    }
    const uint8_t* text;
    // The source must end exactly at the end of the data; trailing bytes reject the blob.
    if (!r.take(sourceSize, text) || r.at != size) return false;
    out.source.assign(reinterpret_cast<const char*>(text), sourceSize);
    // info is written only when the whole blob has been read, so a failed read leaves it
    // unchanged.
    info = std::move(out);
    return true;
}
