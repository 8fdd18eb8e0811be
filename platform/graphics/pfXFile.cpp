/*
 * Reads the text form of DirectX mesh files in two passes: tokenize splits the body after the
 * 16-byte header into braces, words and quoted strings, and Parser walks those tokens by recursive
 * descent into one pfXMeshData. Frames gather their children's geometry into a separate chunk,
 * transform it by their matrix and append it to their parent. Each mesh turns its polygons into
 * indexed triangles. Top-level materials are remembered by name so that later material lists can
 * refer to them, which means a definition must come before any reference to it. Nesting depth and
 * every count read are bounded, so malformed input fails early instead of recursing or allocating
 * without limit.
 */
#include "platform/graphics/pfXFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/graphics/pfMatrix.h"

namespace {

// Nesting bound shared by object, frame and materialBody, which keeps the recursion depth finite.
constexpr int maxDepth = 32;
// 16,777,216 vertices at most across the whole result, which also keeps vertex indices exact when
// cast to uint32_t.
constexpr size_t maxVertices = size_t(1) << 24;

struct Token {
    enum Kind { open, close, word, string } kind;
    std::string_view text;
};

// Commas and semicolons count as spaces, so "1.0;2.0," gives two words. Comments run from # or //
// to the end of the line. Angle-bracketed text is kept whole, brackets included. An unclosed quote
// or angle bracket fails the whole read.
bool tokenize(std::string_view text, std::vector<Token>& tokens) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';') {
            ++i;
        } else if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? Token::open : Token::close, text.substr(i, 1)});
            ++i;
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            // The string token holds only the text between the quotes.
            tokens.push_back({Token::string, text.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == '<') {
            size_t end = text.find('>', i);
            if (end == std::string_view::npos) return false;
            tokens.push_back({Token::word, text.substr(i, end - i + 1)});
            i = end + 1;
        } else if (c == '\0') {
            // Text files hold no zero byte; a word would stop at one without moving on.
            return false;
        } else {
            // A word runs until whitespace, a separator, a brace, a quote or '<'. '#' and '/'
            // inside a word do not end it.
            size_t begin = i;
            while (i < text.size() && !strchr(" \t\r\n,;{}\"<", text[i])) ++i;
            tokens.push_back({Token::word, text.substr(begin, i - begin)});
        }
    }
    return true;
}

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // Reads top-level objects until the tokens run out. A file that yields no triangle, such as
    // one holding only templates, fails.
    bool file(pfXMeshData& out) {
        while (at_ < tokens_.size()) {
            if (!object(out, 0)) return false;
        }
        return !out.indices.empty();
    }

private:
    bool more() const { return at_ < tokens_.size(); }
    bool is(Token::Kind kind) const { return more() && tokens_[at_].kind == kind; }
    size_t remaining() const { return tokens_.size() - at_; }

    // The whole token must parse as a number, so "1.5x" fails, and infinities and NaN are rejected
    // too.
    bool number(float& value) {
        if (!is(Token::word)) return false;
        std::string text(tokens_[at_].text);
        char* end = nullptr;
        value = std::strtof(text.c_str(), &end);
        if (end != text.c_str() + text.size() || !std::isfinite(value)) return false;
        ++at_;
        return true;
    }
    // Nine digits at most keeps the value below a billion, so strtoul cannot overflow a uint32_t.
    // Signs and other characters are rejected, and the limit is checked after the token is taken.
    bool readCount(uint32_t& value, size_t limit) {
        if (!is(Token::word)) return false;
        std::string text(tokens_[at_].text);
        if (text.empty() || text.size() > 9 ||
            text.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        value = uint32_t(std::strtoul(text.c_str(), nullptr, 10));
        ++at_;
        return value <= limit;
    }
    bool floats(float* out, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (!number(out[i])) return false;
        }
        return true;
    }

    // After an object's opening brace: skips to its closing one.
    bool skipBody() {
        // Depth counts brace nesting, so nested objects are skipped whole. Running out of tokens
        // first means the braces are unbalanced.
        int depth = 1;
        while (more()) {
            Token::Kind kind = tokens_[at_++].kind;
            if (kind == Token::open) ++depth;
            if (kind == Token::close && --depth == 0) return true;
        }
        return false;
    }

    // One object: its type, an optional name, and its body in braces. Geometry found in it goes
    // into out.
    bool object(pfXMeshData& out, int depth) {
        // Only Frame, Mesh and Material bodies are interpreted, and everything else is skipped by
        // brace matching. A top-level material with a name is stored for later references, and a
        // later material of the same name replaces it. An unnamed one is dropped.
        if (depth > maxDepth || !is(Token::word)) return false;
        std::string_view type = tokens_[at_++].text;
        std::string name;
        if (is(Token::word)) name = std::string(tokens_[at_++].text);
        if (!is(Token::open)) return false;
        ++at_;
        if (type == "Frame") return frame(out, depth);
        if (type == "Mesh") return mesh(out, depth);
        if (type == "Material") {
            pfXMaterial material;
            material.name = name;
            if (!materialBody(material, depth)) return false;
            if (!name.empty()) namedMaterials_[name] = material;
            return true;
        }
        return skipBody();
    }

    // Children are read into their own chunk and transformed only after the closing brace, so the
    // matrix may come anywhere in the body. Nested frames apply the innermost transform first.
    bool frame(pfXMeshData& out, int depth) {
        pfXMeshData inside;
        pfMatrix transform;
        pfMatrixIdentity(&transform);
        while (!is(Token::close)) {
            if (!more()) return false;
            if (is(Token::word) && tokens_[at_].text == "FrameTransformMatrix") {
                ++at_;
                if (!is(Token::open)) return false;
                ++at_;
                // Sixteen floats fill the matrix in order, starting at m[0][0].
                if (!floats(&transform.m[0][0], 16) || !is(Token::close)) return false;
                ++at_;
            } else if (!object(inside, depth + 1)) {
                return false;
            }
        }
        ++at_;
        place(inside, transform);
        return append(out, inside);
    }

    static void place(pfXMeshData& data, const pfMatrix& m) {
        for (size_t v = 0; v < data.vertexCount(); ++v) {
            pfVector3 p{data.positions[3 * v], data.positions[3 * v + 1],
                        data.positions[3 * v + 2]};
            pfVector4 q;
            // The vector4 result's w is ignored; positions are not divided by it.
            pfVec3Transform(&q, &p, &m);
            data.positions[3 * v] = q.x;
            data.positions[3 * v + 1] = q.y;
            data.positions[3 * v + 2] = q.z;
            // Normals use the upper 3x3 part as a row vector times the matrix and are then
            // renormalised. For a uniform scale of 2, (0,0,1) becomes (0,0,2) and then (0,0,1)
            // again. A zero-length result is left unchanged.
            if (data.normals.empty()) continue;
            float* n = &data.normals[3 * v];
            float r[3];
            for (int c = 0; c < 3; ++c)
                r[c] = n[0] * m.m[0][c] + n[1] * m.m[1][c] + n[2] * m.m[2][c];
            float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            for (int c = 0; c < 3; ++c) n[c] = length > 0.0f ? r[c] / length : r[c];
        }
    }

    // Appends a chunk; attributes that only one side has are filled with zeros on the other.
    static bool append(pfXMeshData& out, const pfXMeshData& chunk) {
        // If out has 4 vertices with normals and the chunk adds 3 without, out.normals is padded
        // to 7*3 zeros. In the reverse case, 4*3 zeros are written before the chunk's normals.
        size_t base = out.vertexCount();
        // The check comes before any change, so a refused append leaves out untouched.
        if (base + chunk.vertexCount() > maxVertices) return false;
        auto merge = [&](std::vector<float>& to, const std::vector<float>& from, size_t width) {
            if (to.empty() && from.empty()) return;
            to.resize(base * width, 0.0f);
            if (from.empty()) {
                to.resize((base + chunk.vertexCount()) * width, 0.0f);
            } else {
                to.insert(to.end(), from.begin(), from.end());
            }
        };
        merge(out.normals, chunk.normals, 3);
        merge(out.texCoords, chunk.texCoords, 2);
        out.positions.insert(out.positions.end(), chunk.positions.begin(), chunk.positions.end());
        uint32_t materialBase = uint32_t(out.materials.size());
        // Chunk indices and material indices are shifted past what out already holds.
        for (uint32_t i : chunk.indices) out.indices.push_back(uint32_t(base) + i);
        for (uint32_t m : chunk.triangleMaterials)
            out.triangleMaterials.push_back(materialBase + m);
        out.materials.insert(out.materials.end(), chunk.materials.begin(), chunk.materials.end());
        return true;
    }

    // Faces: a corner count then that many indices below `limit` each.
    bool faces(std::vector<std::vector<uint32_t>>& out, uint32_t limit) {
        uint32_t count;
        // The count is capped by the tokens left, because each face needs at least its
        // corner-count token. This stops a huge resize from a short file.
        if (!readCount(count, uint32_t(remaining()))) return false;
        out.resize(count);
        for (auto& face : out) {
            uint32_t corners;
            // Fewer than three corners cannot form a triangle.
            if (!readCount(corners, uint32_t(remaining())) || corners < 3) return false;
            face.resize(corners);
            for (uint32_t& index : face) {
                if (!readCount(index, limit) || index >= limit) return false;
            }
        }
        return true;
    }

    bool mesh(pfXMeshData& out, int depth) {
        uint32_t vertexCount;
        // Each vertex takes three tokens, so the remaining tokens divided by 3 bounds the count
        // before anything is allocated.
        if (!readCount(vertexCount, uint32_t(std::min(remaining() / 3, maxVertices)))) return false;
        std::vector<float> positions(size_t(vertexCount) * 3);
        if (!floats(positions.data(), positions.size())) return false;
        std::vector<std::vector<uint32_t>> faceList, normalFaces;
        if (!faces(faceList, vertexCount)) return false;
        std::vector<float> normals, texCoords;
        std::vector<uint32_t> faceMaterials;
        std::vector<pfXMaterial> materials;
        while (!is(Token::close)) {
            // Only words may start children inside a mesh. Unknown children are parsed as objects
            // and their geometry is discarded.
            if (!more() || !is(Token::word)) return false;
            std::string_view type = tokens_[at_].text;
            if (type == "MeshNormals" || type == "MeshTextureCoords" ||
                type == "MeshMaterialList") {
                ++at_;
                if (is(Token::word)) ++at_;  // a name
                if (!is(Token::open)) return false;
                ++at_;
                bool ok;
                if (type == "MeshNormals") {
                    uint32_t n;
                    // Normals have their own count and their own faces, which index into the
                    // normals rather than the positions.
                    ok = readCount(n, uint32_t(std::min(remaining() / 3, maxVertices)));
                    if (ok) {
                        normals.resize(size_t(n) * 3);
                        ok = floats(normals.data(), normals.size()) && faces(normalFaces, n);
                    }
                } else if (type == "MeshTextureCoords") {
                    uint32_t n;
                    // Texture coordinates are indexed by position, so their count must equal the
                    // vertex count.
                    ok = readCount(n, uint32_t(remaining() / 2)) && n == vertexCount;
                    if (ok) {
                        texCoords.resize(size_t(n) * 2);
                        ok = floats(texCoords.data(), texCoords.size());
                    }
                } else {
                    ok = materialList(faceMaterials, materials, depth);
                }
                if (!ok || !is(Token::close)) return false;
                ++at_;
            } else {
                pfXMeshData ignored;
                if (!object(ignored, depth + 1)) return false;
            }
        }
        ++at_;
        // Each face's normal list must match it face for face and corner for corner, or the corner
        // lookup below could read past a normal face.
        if (!normalFaces.empty() || !normals.empty()) {
            if (normalFaces.size() != faceList.size()) return false;
            for (size_t f = 0; f < faceList.size(); ++f) {
                if (normalFaces[f].size() != faceList[f].size()) return false;
            }
        }
        // Every material index is checked against the list. Without materials the indices go
        // unchecked because every triangle gets 0.
        if (!materials.empty()) {
            for (uint32_t m : faceMaterials) {
                if (m >= materials.size()) return false;
            }
        }

        // Corners become vertices, one per distinct position and normal.
        pfXMeshData chunk;
        chunk.materials = materials;
        // Maps a pair of position index and normal index to an output vertex. A cube corner shared
        // by three faces with different normals becomes three vertices. Without normals the normal
        // index is always 0, so vertices are shared by position alone.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> made;
        for (size_t f = 0; f < faceList.size(); ++f) {
            const std::vector<uint32_t>& face = faceList[f];
            std::vector<uint32_t> corners(face.size());
            for (size_t c = 0; c < face.size(); ++c) {
                uint32_t normal = normals.empty() ? 0 : normalFaces[f][c];
                auto key = std::make_pair(face[c], normal);
                auto found = made.find(key);
                if (found == made.end()) {
                    uint32_t index = uint32_t(chunk.vertexCount());
                    if (index >= maxVertices) return false;
                    found = made.emplace(key, index).first;
                    const float* p = &positions[size_t(face[c]) * 3];
                    chunk.positions.insert(chunk.positions.end(), p, p + 3);
                    if (!normals.empty()) {
                        const float* n = &normals[size_t(normal) * 3];
                        chunk.normals.insert(chunk.normals.end(), n, n + 3);
                    }
                    if (!texCoords.empty()) {
                        const float* t = &texCoords[size_t(face[c]) * 2];
                        chunk.texCoords.insert(chunk.texCoords.end(), t, t + 2);
                    }
                }
                corners[c] = found->second;
            }
            uint32_t material = 0;
            if (!faceMaterials.empty()) {
                // A list shorter than the face list repeats its last entry. A one-entry list gives
                // every face that material.
                material = faceMaterials[std::min(f, faceMaterials.size() - 1)];
            }
            // A fan over n corners gives n-2 triangles. A pentagon 0..4 becomes (0,1,2), (0,2,3)
            // and (0,3,4).
            for (size_t c = 1; c + 1 < corners.size(); ++c) {
                chunk.indices.insert(chunk.indices.end(), {corners[0], corners[c], corners[c + 1]});
                chunk.triangleMaterials.push_back(materials.empty() ? 0 : material);
            }
        }
        return append(out, chunk);
    }

    bool materialList(std::vector<uint32_t>& faceMaterials, std::vector<pfXMaterial>& materials,
                      int depth) {
        uint32_t materialCount, faceCount;
        // Up to 0xFFFF materials are allowed. The face count is capped by the tokens left, because
        // each face index takes one token.
        if (!readCount(materialCount, 0xFFFF) || !readCount(faceCount, uint32_t(remaining()))) {
            return false;
        }
        faceMaterials.resize(faceCount);
        for (uint32_t& m : faceMaterials) {
            if (!readCount(m, 0xFFFF)) return false;
        }
        while (!is(Token::close)) {
            // A braced name refers to a material already stored by object, so that definition must
            // appear earlier in the file.
            if (is(Token::open)) {
                // A reference to a material named elsewhere in the file.
                ++at_;
                if (!is(Token::word)) return false;
                auto found = namedMaterials_.find(std::string(tokens_[at_].text));
                if (found == namedMaterials_.end()) return false;
                materials.push_back(found->second);
                ++at_;
                if (!is(Token::close)) return false;
                ++at_;
            } else if (is(Token::word) && tokens_[at_].text == "Material") {
                ++at_;
                pfXMaterial material;
                if (is(Token::word)) material.name = std::string(tokens_[at_++].text);
                if (!is(Token::open)) return false;
                ++at_;
                if (!materialBody(material, depth + 1)) return false;
                materials.push_back(material);
            } else {
                return false;
            }
        }
        // The materials found must match the declared count exactly.
        return materials.size() == materialCount;
    }

    bool materialBody(pfXMaterial& material, int depth) {
        // The body reads diffuse RGBA, power, specular RGB and emissive RGB, in that order, before
        // any child objects.
        if (depth > maxDepth || !floats(material.diffuse, 4) || !number(material.power) ||
            !floats(material.specular, 3) || !floats(material.emissive, 3)) {
            return false;
        }
        while (!is(Token::close)) {
            if (!is(Token::word)) return false;
            std::string_view type = tokens_[at_++].text;
            if (is(Token::word)) ++at_;
            if (!is(Token::open)) return false;
            ++at_;
            // Both spellings are accepted. The filename is kept as written, without the quotes.
            if (type == "TextureFilename" || type == "TextureFileName") {
                if (!is(Token::string)) return false;
                material.textureFilename = std::string(tokens_[at_++].text);
                if (!is(Token::close)) return false;
                ++at_;
            } else if (!skipBody()) {
                return false;
            }
        }
        ++at_;
        return true;
    }

    std::vector<Token> tokens_;
    size_t at_ = 0;
    // Filled only by Material objects read through object and searched by materialList references.
    // It persists for the whole parse.
    std::map<std::string, pfXMaterial> namedMaterials_;
};

}  // namespace

bool pfReadXFile(const void* data, size_t size, pfXMeshData& mesh) {
    // The header takes 16 bytes. The last four, the float size, are not checked.
    if (!data || size < 16) return false;
    std::string_view text(static_cast<const char*>(data), size);
    // "xof ", the version (0302 or 0303), the format and the float size.
    if (text.substr(0, 4) != "xof " ||
        (text.substr(4, 4) != "0302" && text.substr(4, 4) != "0303") ||
        text.substr(8, 4) != "txt ") {
        return false;
    }
    std::vector<Token> tokens;
    // Tokenizing starts after the header.
    if (!tokenize(text.substr(16), tokens)) return false;
    pfXMeshData out;
    if (!Parser(std::move(tokens)).file(out)) return false;
    // The caller's mesh is replaced only when the whole parse succeeds.
    mesh = std::move(out);
    return true;
}
