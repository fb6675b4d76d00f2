#include "crash_states.h"

#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/in_place_rewrite.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <tuple>

namespace reliability {

namespace {

using rt::sys::Change;
using rt::sys::FileId;

constexpr qint64 kBlock = 4096;
// A moment with up to this many choices (a name change on disk or not, a block, a length) has
// every state built; one with more, a sample of them, the same in every run.
constexpr int kEveryStateUpTo = 10;
constexpr int kSampled = 200;
constexpr unsigned kSampleSeed = 19;

FileId idOfName(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 ? FileId{info.st_dev, info.st_ino} : FileId{};
}

struct ById {
    bool operator()(const FileId& a, const FileId& b) const {
        return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
    }
};

// A file of the model: its bytes on disk and as the program sees them, and the blocks in which
// those two may differ.
struct ModelFile {
    FileId id;
    QByteArray durable;
    QByteArray current;
    std::set<qint64> dirty;
    // How many changes of its attributes it had: each is on disk at once.
    int attributes = 0;
};

using Names = std::map<QByteArray, int>;

struct NameChange {
    enum class Kind { Set, Erase, Move } kind;
    QByteArray name;
    QByteArray to;
    int file = -1;

    void applyTo(Names& names) const {
        switch (kind) {
            case Kind::Set:
                names[name] = file;
                break;
            case Kind::Erase:
                names.erase(name);
                break;
            case Kind::Move:
                // The rename on disk moves the file it moved, whatever else reached the disk.
                names.erase(name);
                names[to] = file;
                break;
        }
    }
};

// The bytes of a file that a write or a cut changed.
struct Touch {
    int file;
    qint64 begin;
    qint64 end;
};

class Model {
  public:
    explicit Model(const Recording& recording) : folder_(recording.folder()) {
        for (const auto& [name, file] : recording.start()) {
            const int index = make(file.id);
            files[static_cast<size_t>(index)].durable = file.bytes;
            files[static_cast<size_t>(index)].current = file.bytes;
            durable[name] = index;
            current[name] = index;
        }
    }

    std::optional<Touch> apply(const Change& change) {
        const bool here = change.folder == folder_;
        switch (change.kind) {
            case Change::Kind::Create: {
                const int index = make(change.file);
                if (here) {
                    current[change.name] = index;
                    pending.push_back({NameChange::Kind::Set, change.name, {}, index});
                }
                break;
            }
            case Change::Kind::CreateUnnamed:
                make(change.file);
                break;
            case Change::Kind::Write: {
                const int index = fileOf(change.file);
                if (index < 0) {
                    break;
                }
                ModelFile& file = files[static_cast<size_t>(index)];
                const qint64 end = change.offset + change.bytes.size();
                if (file.current.size() < end) {
                    file.current.resize(end, '\0');
                }
                std::memcpy(file.current.data() + change.offset, change.bytes.constData(),
                            static_cast<size_t>(change.bytes.size()));
                return touch(index, change.offset, end);
            }
            case Change::Kind::Truncate: {
                const int index = fileOf(change.file);
                if (index < 0) {
                    break;
                }
                ModelFile& file = files[static_cast<size_t>(index)];
                const qint64 old = file.current.size();
                file.current.resize(change.offset, '\0');
                return touch(index, std::min(old, change.offset), std::max(old, change.offset));
            }
            case Change::Kind::Attributes:
                if (const int index = fileOf(change.file); index >= 0) {
                    ++files[static_cast<size_t>(index)].attributes;
                }
                break;
            case Change::Kind::SyncData:
                if (const int index = fileOf(change.file); index >= 0) {
                    ModelFile& file = files[static_cast<size_t>(index)];
                    file.durable = file.current;
                    file.dirty.clear();
                }
                break;
            case Change::Kind::Link:
                if (const int index = fileOf(change.file); here && index >= 0) {
                    current[change.name] = index;
                    pending.push_back({NameChange::Kind::Set, change.name, {}, index});
                }
                break;
            case Change::Kind::Rename:
                if (here && change.toFolder == folder_) {
                    auto named = current.find(change.name);
                    const int index = named != current.end() ? named->second : fileOf(change.file);
                    NameChange move{NameChange::Kind::Move, change.name, change.toName, index};
                    move.applyTo(current);
                    pending.push_back(move);
                }
                break;
            case Change::Kind::Remove:
                if (here) {
                    current.erase(change.name);
                    pending.push_back({NameChange::Kind::Erase, change.name, {}, -1});
                }
                break;
            case Change::Kind::SyncFolder:
                if (here) {
                    for (const NameChange& made : pending) {
                        made.applyTo(durable);
                    }
                    pending.clear();
                }
                break;
            case Change::Kind::HandlerReturned:
                break;
        }
        return std::nullopt;
    }

    std::vector<ModelFile> files;
    Names durable;
    Names current;
    std::vector<NameChange> pending;

  private:
    int make(FileId id) {
        files.emplace_back().id = id;
        const auto index = static_cast<int>(files.size() - 1);
        ids_[id] = index;
        return index;
    }
    [[nodiscard]] int fileOf(FileId id) const {
        auto found = ids_.find(id);
        return found != ids_.end() ? found->second : -1;
    }
    Touch touch(int index, qint64 begin, qint64 end) {
        for (qint64 block = begin / kBlock; end > begin && block <= (end - 1) / kBlock; ++block) {
            files[static_cast<size_t>(index)].dirty.insert(block);
        }
        return {index, begin, end};
    }

    FileId folder_;
    std::map<FileId, int, ById> ids_;
};

// One thing a crash may or may not have put on disk.
struct Choice {
    enum class Kind { Name, Block, Length } kind;
    // The pending name change, or the file.
    int index;
    qint64 block = 0;
};

// A data file as the next open finds it at one moment: which file of the model, its bytes, and
// how many changes of its attributes it had.
struct Version {
    int file;
    QByteArray bytes;
    int attributes;

    // The same version: the same bytes, and where it is the same file, the same attributes.
    [[nodiscard]] bool sameAs(const Version& other) const {
        return bytes == other.bytes && (file != other.file || attributes == other.attributes);
    }
};
using Versions = std::map<QByteArray, std::optional<Version>>;

bool same(const std::optional<Version>& a, const std::optional<Version>& b) {
    return a.has_value() == b.has_value() && (!a || a->sameAs(*b));
}

// The name of the copy of its old content that a rewrite in place of `file`, named `name`,
// leaves beside it.
QByteArray oldContentName(const QByteArray& name, const ModelFile& file) {
    return name + rt::kOldContentInfix + QByteArray::number(static_cast<quint64>(file.id.inode));
}

class Explorer {
  public:
    Explorer(const Recording& recording, const Promises& promises)
        : recording_(recording), model_(recording) {
        for (const QString& name : promises.replaced) {
            replaced_.push_back(rt::sys::encodedName(name));
        }
        for (const QString& name : promises.writtenInPlace) {
            writtenInPlace_.push_back(rt::sys::encodedName(name));
        }
        dataFiles_ = replaced_;
        dataFiles_.insert(dataFiles_.end(), writtenInPlace_.begin(), writtenInPlace_.end());
        for (const QString& pattern : promises.leftovers) {
            leftovers_.emplace_back(QRegularExpression::anchoredPattern(pattern));
        }
    }

    Exploration run() {
        const std::vector<Change>& changes = recording_.changes();
        replayAll();
        Exploration result;
        result.handlers.emplace_back();
        for (size_t moment = 0;; ++moment) {
            exploreMoment(moment, result);
            if (moment == changes.size()) {
                break;
            }
            const Change& change = changes[moment];
            model_.apply(change);
            if (change.kind == Change::Kind::HandlerReturned) {
                lastReturn_ = moment + 1;
                result.handlers.emplace_back();
            }
        }
        return result;
    }

  private:
    // The data files at every moment, the bytes each change touched, and the moments at which
    // the handlers returned, all known before any crash state is checked: a replaced file's
    // whole new version is the one it has at the end of its handler.
    void replayAll() {
        Model replay(recording_);
        history_.push_back(versionsOf(replay));
        const std::vector<Change>& changes = recording_.changes();
        for (size_t moment = 0; moment < changes.size(); ++moment) {
            if (std::optional<Touch> touched = replay.apply(changes[moment])) {
                touches_.push_back({moment + 1, *touched});
            }
            history_.push_back(versionsOf(replay));
            if (changes[moment].kind == Change::Kind::HandlerReturned) {
                returns_.push_back(moment + 1);
            }
        }
    }

    // What the next open finds named `name` among `names`, the files holding `bytes`.
    template <class Bytes>
    [[nodiscard]] std::optional<Version> found(const Model& model, const Names& names,
                                               const QByteArray& name, Bytes bytes) const {
        auto named = names.find(name);
        if (named == names.end()) {
            return std::nullopt;
        }
        const ModelFile& file = model.files[static_cast<size_t>(named->second)];
        auto left = names.find(oldContentName(name, file));
        return Version{named->second, bytes(left != names.end() ? left->second : named->second),
                       file.attributes};
    }

    [[nodiscard]] Versions versionsOf(const Model& model) const {
        Versions now;
        for (const QByteArray& name : dataFiles_) {
            now[name] = found(model, model.current, name, [&](int file) {
                return model.files[static_cast<size_t>(file)].current;
            });
        }
        return now;
    }

    // Whether `name` is the name of a data file's copy of its old content.
    [[nodiscard]] bool isOldContent(const QByteArray& name) const {
        return std::any_of(dataFiles_.begin(), dataFiles_.end(), [&](const QByteArray& data) {
            return name.startsWith(data + rt::kOldContentInfix);
        });
    }

    // The files whose bytes the data files may show in a crash state now.
    [[nodiscard]] std::set<int> filesThatCount() const {
        std::set<int> counted;
        auto counts = [&](const QByteArray& name) {
            return isOldContent(name) ||
                   std::find(dataFiles_.begin(), dataFiles_.end(), name) != dataFiles_.end();
        };
        for (const Names* names : {&model_.durable, &model_.current}) {
            for (const auto& [name, file] : *names) {
                if (counts(name)) {
                    counted.insert(file);
                }
            }
        }
        for (const NameChange& change : model_.pending) {
            if (change.kind != NameChange::Kind::Erase &&
                counts(change.kind == NameChange::Kind::Set ? change.name : change.to)) {
                counted.insert(change.file);
            }
        }
        counted.erase(-1);
        return counted;
    }

    void exploreMoment(size_t moment, Exploration& result) {
        std::vector<Choice> choices;
        for (size_t i = 0; i < model_.pending.size(); ++i) {
            choices.push_back({Choice::Kind::Name, static_cast<int>(i)});
        }
        for (int file : filesThatCount()) {
            const ModelFile& model = model_.files[static_cast<size_t>(file)];
            for (qint64 block : model.dirty) {
                choices.push_back({Choice::Kind::Block, file, block});
            }
            if (model.durable.size() != model.current.size()) {
                choices.push_back({Choice::Kind::Length, file});
            }
        }
        Exploration::Handler& handler = result.handlers.back();
        ++handler.moments;
        auto check = [&](const std::vector<bool>& taken) {
            ++handler.states;
            ++result.states;
            if (std::optional<QString> wrong = fault(moment, choices, taken)) {
                ++handler.bad;
                ++result.bad;
                if (result.badStates.size() < 5) {
                    result.badStates.append(*wrong);
                }
            }
        };
        const size_t count = choices.size();
        if (count <= kEveryStateUpTo) {
            for (unsigned bits = 0; bits < (1U << count); ++bits) {
                std::vector<bool> taken(count);
                for (size_t i = 0; i < count; ++i) {
                    taken[i] = ((bits >> i) & 1U) != 0;
                }
                check(taken);
            }
            return;
        }
        std::mt19937 random(kSampleSeed + static_cast<unsigned>(moment));
        std::bernoulli_distribution coin;
        check(std::vector<bool>(count, false));
        check(std::vector<bool>(count, true));
        for (int sample = 2; sample < kSampled; ++sample) {
            std::vector<bool> taken(count);
            for (size_t i = 0; i < count; ++i) {
                taken[i] = coin(random);
            }
            check(taken);
        }
    }

    // What is wrong with the crash state that `taken` makes at `moment`; nothing when it keeps
    // every promise.
    [[nodiscard]] std::optional<QString> fault(size_t moment, const std::vector<Choice>& choices,
                                               const std::vector<bool>& taken) const {
        Names names = model_.durable;
        for (size_t i = 0; i < choices.size(); ++i) {
            if (taken[i] && choices[i].kind == Choice::Kind::Name) {
                model_.pending[static_cast<size_t>(choices[i].index)].applyTo(names);
            }
        }
        const QString where = QStringLiteral("at change %1 of %2 (%3 choices)")
                                  .arg(moment)
                                  .arg(recording_.changes().size())
                                  .arg(choices.size());
        for (const auto& [name, file] : names) {
            const bool data =
                std::find(dataFiles_.begin(), dataFiles_.end(), name) != dataFiles_.end();
            const QString shown = rt::sys::decodedName(name);
            if (!data && std::none_of(leftovers_.begin(), leftovers_.end(),
                                      [&](const QRegularExpression& leftover) {
                                          return leftover.match(shown).hasMatch();
                                      })) {
                return where + ": a file the next run leaves, " + shown;
            }
        }
        for (const QByteArray& name : dataFiles_) {
            const std::optional<Version> left =
                found(model_, names, name, [&](int file) { return bytesOf(file, choices, taken); });
            const bool whole =
                std::find(replaced_.begin(), replaced_.end(), name) != replaced_.end();
            if (!(whole ? promisedWhole(moment, name, left)
                        : promisedInPlace(moment, name, left))) {
                return where + ": " + rt::sys::decodedName(name) +
                       (left ? QStringLiteral(" holds %1 bytes, no version it may have")
                                   .arg(left->bytes.size())
                             : QStringLiteral(" is missing"));
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] QByteArray bytesOf(int file, const std::vector<Choice>& choices,
                                     const std::vector<bool>& taken) const {
        const ModelFile& model = model_.files[static_cast<size_t>(file)];
        bool newLength = false;
        for (size_t i = 0; i < choices.size(); ++i) {
            newLength = newLength || (taken[i] && choices[i].kind == Choice::Kind::Length &&
                                      choices[i].index == file);
        }
        QByteArray bytes = model.durable;
        bytes.resize(newLength ? model.current.size() : model.durable.size(), '\0');
        for (size_t i = 0; i < choices.size(); ++i) {
            if (!taken[i] || choices[i].kind != Choice::Kind::Block || choices[i].index != file) {
                continue;
            }
            for (qint64 at = choices[i].block * kBlock;
                 at < (choices[i].block + 1) * kBlock && at < bytes.size(); ++at) {
                bytes[at] = at < model.current.size() ? model.current[at] : '\0';
            }
        }
        return bytes;
    }

    // Whether `left` is what the replaced file `name` may hold after a crash at `moment`: its
    // version when the last handler returned, or when the one in progress returns.
    [[nodiscard]] bool promisedWhole(size_t moment, const QByteArray& name,
                                     const std::optional<Version>& left) const {
        auto next = std::upper_bound(returns_.begin(), returns_.end(), moment);
        const size_t end = next != returns_.end() ? *next : history_.size() - 1;
        return same(left, history_[lastReturn_].at(name)) || same(left, history_[end].at(name));
    }

    // Whether `left` is what the file `name`, written in place, may hold after a crash at
    // `moment`.
    [[nodiscard]] bool promisedInPlace(size_t moment, const QByteArray& name,
                                       const std::optional<Version>& left) const {
        bool sameFile = left.has_value();
        std::set<qint64> lengths;
        for (size_t m = lastReturn_; m <= moment; ++m) {
            const std::optional<Version>& then = history_[m].at(name);
            if (same(then, left)) {
                return true;
            }
            // A name made meanwhile is absent before.
            if (then) {
                sameFile = sameFile && then->file == left->file;
                lengths.insert(then->bytes.size());
            }
        }
        if (!sameFile || lengths.count(left->bytes.size()) == 0) {
            return false;
        }
        // The version at the last return (none, for a file made since), but for the bytes
        // written since.
        const std::optional<Version>& atReturn = history_[lastReturn_].at(name);
        const QByteArray returned = atReturn ? atReturn->bytes : QByteArray();
        for (qint64 at = 0; at < left->bytes.size(); ++at) {
            if (at < returned.size() && left->bytes[at] == returned[at]) {
                continue;
            }
            const bool written = std::any_of(touches_.begin(), touches_.end(), [&](const auto& t) {
                return t.first > lastReturn_ && t.first <= moment && t.second.file == left->file &&
                       at >= t.second.begin && at < t.second.end;
            });
            if (!written) {
                return false;
            }
        }
        return true;
    }

    const Recording& recording_;
    Model model_;
    std::vector<QByteArray> replaced_;
    std::vector<QByteArray> writtenInPlace_;
    std::vector<QByteArray> dataFiles_;
    std::vector<QRegularExpression> leftovers_;
    // The data files at each moment, the bytes each change touched, by the moment after it, and
    // the moments after each handler's return.
    std::vector<Versions> history_;
    std::vector<std::pair<size_t, Touch>> touches_;
    std::vector<size_t> returns_;
    size_t lastReturn_ = 0;
};

}  // namespace

Recording::Recording(const QString& folder) {
    folder_ = idOfName(rt::sys::encodedName(rt::absolutePath(folder)));
    // The test's names are UTF-8, as Qt's own listing needs them.
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QString path = rt::pathIn(folder, name);
        struct stat info {};
        QFile file(path);
        if (::lstat(rt::sys::encodedName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        start_[rt::sys::encodedName(name)] = {{info.st_dev, info.st_ino}, file.readAll()};
    }
    rt::sys::setObserver([this](const Change& change) { changes_.push_back(change); });
}

Recording::~Recording() {
    stop();
}

void Recording::stop() {
    if (std::exchange(recording_, false)) {
        rt::sys::setObserver({});
    }
}

Exploration explore(const Recording& recording, const Promises& promises) {
    return Explorer(recording, promises).run();
}

}  // namespace reliability
