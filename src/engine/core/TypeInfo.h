#pragma once
// Component type descriptions: each component type declares its fields and
// its callable routines once, in a static Declare(TypeBuilder<T>&). The data
// loader, the copier and the delayed-call scheduler all read that one table.
//
// Sections: errors and data reading | field operations by value type |
// TypeInfo and TypeBuilder | the registry of types by name.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class GameObject;
class TypeInfo;

// ---- errors and data reading ------------------------------------------------

// A data file that does not say what the loader expects. what() reads
// "FILE: PATH: MESSAGE", PATH being a JSON pointer inside the file.
class DataError : public std::runtime_error {
 public:
  DataError(std::string file, std::string path, std::string message);
  const std::string& File() const { return file_; }
  const std::string& Path() const { return path_; }
  const std::string& Message() const { return message_; }

 private:
  std::string file_, path_, message_;
};

// Called for an unknown routine name, a bad cast of a reference, and other
// programming mistakes that must stop at once rather than do nothing.
class UsageError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// What field readers need from the loader: where they are, and how to turn a
// reference value ({"ref": "path"} or {"template": "name"}) into an object.
class DataReader {
 public:
  virtual ~DataReader() = default;
  // Resolves a reference value; null JSON gives nullptr. Throws DataError.
  virtual GameObject* ResolveObject(const nlohmann::json& value) = 0;
  [[noreturn]] virtual void Fail(const std::string& message) = 0;
  void Push(std::string_view segment);
  void Pop();
  const std::string& CurrentPath() const { return path_; }

 protected:
  std::string path_;
  std::vector<size_t> marks_;
};

// Original-to-copy map used while copying a subtree, so that references that
// point inside the copied subtree point inside the copy afterwards.
struct CopyMap {
  std::unordered_map<const Object*, Object*> map;
  template <class T>
  T* Remap(T* original) const {
    auto it = map.find(original);
    return it == map.end() ? original : static_cast<T*>(it->second);
  }
};

// ---- field operations by value type -----------------------------------------

// Leaf readers (defined in TypeInfo.cpp). Each throws through reader.Fail.
void ReadData(const nlohmann::json& v, bool& out, DataReader& r);
void ReadData(const nlohmann::json& v, int& out, DataReader& r);
void ReadData(const nlohmann::json& v, float& out, DataReader& r);
void ReadData(const nlohmann::json& v, double& out, DataReader& r);
void ReadData(const nlohmann::json& v, std::string& out, DataReader& r);
void ReadData(const nlohmann::json& v, Vec2& out, DataReader& r);
void ReadData(const nlohmann::json& v, Vec3& out, DataReader& r);
void ReadData(const nlohmann::json& v, Vec4& out, DataReader& r);  // [r,g,b,a] or "#rrggbb[aa]"
void ReadData(const nlohmann::json& v, Ref<GameObject>& out, DataReader& r);
size_t DataArraySize(const nlohmann::json& v, DataReader& r);  // fails when not an array
const nlohmann::json& DataArrayAt(const nlohmann::json& v, size_t i);
Component* FindComponentOfType(GameObject* object, const TypeInfo& type);
const std::vector<Component*>& ComponentsOf(const GameObject* object);
int ReadEnumData(const nlohmann::json& v, const std::vector<std::string>* names, DataReader& r);

// Optional names for an enum in data: specialise with a static list.
template <class E>
struct EnumNames {
  static const std::vector<std::string>* Get() { return nullptr; }
};

template <class T, class = void>
struct IsComponentType : std::false_type {};
template <class T>
struct IsComponentType<T, std::enable_if_t<std::is_base_of_v<Component, T>>> : std::true_type {};

template <class V>
struct FieldOps {
  static void Read(const nlohmann::json& v, V& out, DataReader& r) {
    if constexpr (std::is_enum_v<V>) {
      out = static_cast<V>(ReadEnumData(v, EnumNames<V>::Get(), r));
    } else {
      ReadData(v, out, r);
    }
  }
  static void Copy(const V& src, V& dst, const CopyMap&) { dst = src; }
};

template <class T>
const TypeInfo& TypeOf();

template <class T>
struct FieldOps<Ref<T>> {
  static void Read(const nlohmann::json& v, Ref<T>& out, DataReader& r) {
    if constexpr (std::is_same_v<T, GameObject>) {
      ReadData(v, out, r);
    } else {
      Ref<GameObject> obj;
      ReadData(v, obj, r);
      if (!obj) {
        out.Reset();
        return;
      }
      // Any component that is a T, so a field may name a base type.
      T* found = nullptr;
      for (Component* c : ComponentsOf(obj.Get()))
        if ((found = dynamic_cast<T*>(c))) break;
      if (!found) r.Fail("the referenced object has no component of the field's type");
      out = found;
    }
  }
  static void Copy(const Ref<T>& src, Ref<T>& dst, const CopyMap& m) { dst = m.Remap(src.Get()); }
};

template <class V>
struct FieldOps<std::vector<V>> {
  static void Read(const nlohmann::json& v, std::vector<V>& out, DataReader& r) {
    const size_t n = DataArraySize(v, r);
    out.clear();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
      r.Push(std::to_string(i));
      FieldOps<V>::Read(DataArrayAt(v, i), out[i], r);
      r.Pop();
    }
  }
  static void Copy(const std::vector<V>& src, std::vector<V>& dst, const CopyMap& m) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldOps<V>::Copy(src[i], dst[i], m);
  }
};

// Plain structs as fields: specialise FieldOps<S> with Read and Copy, or give
// the struct a static Declare(StructFields<S>&) (see below).

// ---- TypeInfo and TypeBuilder -----------------------------------------------

class FieldInfo {
 public:
  explicit FieldInfo(std::string name) : name_(std::move(name)) {}
  virtual ~FieldInfo() = default;
  const std::string& Name() const { return name_; }
  virtual void Read(Component* c, const nlohmann::json& v, DataReader& r) const = 0;
  virtual void Copy(const Component* src, Component* dst, const CopyMap& m) const = 0;

 private:
  std::string name_;
};

class RoutineInfo {
 public:
  explicit RoutineInfo(std::string name) : name_(std::move(name)) {}
  virtual ~RoutineInfo() = default;
  const std::string& Name() const { return name_; }
  virtual void Call(Component* c) const = 0;

 private:
  std::string name_;
};

// Which per-phase callbacks a type overrides, so the world lists only those.
enum CallbackMask : unsigned {
  kCallUpdate = 1u << 0,
  kCallFixedUpdate = 1u << 1,
  kCallLateUpdate = 1u << 2,
};

class TypeInfo {
 public:
  const std::string& Name() const { return name_; }
  // A new default instance; nullptr for abstract types.
  Component* Create() const { return create_ ? create_() : nullptr; }
  unsigned Callbacks() const { return callbacks_; }
  const std::vector<std::unique_ptr<FieldInfo>>& Fields() const { return fields_; }
  const FieldInfo* FindField(std::string_view name) const;
  // nullptr when the type has no routine of that name.
  const RoutineInfo* FindRoutine(std::string_view name) const;
  const std::vector<std::unique_ptr<RoutineInfo>>& Routines() const { return routines_; }

 private:
  template <class T>
  friend class TypeBuilder;
  std::string name_;
  Component* (*create_)() = nullptr;
  unsigned callbacks_ = 0;
  std::vector<std::unique_ptr<FieldInfo>> fields_;
  std::vector<std::unique_ptr<RoutineInfo>> routines_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Name, factory and overridden callbacks; called once by TypeOf.
  void Basics();

  // Declares a field readable from data and copied with the component.
  template <class V, class C>
  TypeBuilder& Field(const char* name, V C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    struct Impl : FieldInfo {
      Impl(const char* n, V C::*m) : FieldInfo(n), member(m) {}
      V C::*member;
      void Read(Component* c, const nlohmann::json& v, DataReader& r) const override {
        FieldOps<V>::Read(v, static_cast<T*>(c)->*member, r);
      }
      void Copy(const Component* src, Component* dst, const CopyMap& m) const override {
        FieldOps<V>::Copy(static_cast<const T*>(src)->*member, static_cast<T*>(dst)->*member, m);
      }
    };
    info_.fields_.push_back(std::make_unique<Impl>(name, member));
    return *this;
  }

  // Declares a routine that delayed calls, buttons and clip events may name.
  template <class C>
  TypeBuilder& Routine(const char* name, void (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    struct Impl : RoutineInfo {
      Impl(const char* n, void (C::*f)()) : RoutineInfo(n), fn(f) {}
      void (C::*fn)();
      void Call(Component* c) const override { (static_cast<T*>(c)->*fn)(); }
    };
    info_.routines_.push_back(std::make_unique<Impl>(name, fn));
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace detail {
template <class T>
concept HasDeclare = requires(TypeBuilder<T>& b) {
  T::Declare(b);
};
}  // namespace detail

// Overrides are told apart by the member pointer's class: a type that does not
// declare OnUpdate itself yields a pointer to Component's.
template <class T>
void TypeBuilder<T>::Basics() {
  info_.name_ = T::kTypeName;
  if constexpr (std::is_abstract_v<T>) {
    info_.create_ = nullptr;
  } else {
    info_.create_ = []() -> Component* { return new T(); };
  }
  unsigned mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) mask |= kCallUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)()>) mask |= kCallFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) mask |= kCallLateUpdate;
  info_.callbacks_ = mask;
}

// Built once per type on first use.
template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo* info = [] {
    auto* ti = new TypeInfo();  // lives for the whole process, like the type
    TypeBuilder<T> b(*ti);
    b.Basics();
    if constexpr (detail::HasDeclare<T>) T::Declare(b);
    return ti;
  }();
  return *info;
}

// ---- registry of types by name ------------------------------------------------

class TypeRegistry {
 public:
  // Makes T creatable from data by its name. Registering twice is harmless.
  template <class T>
  static void Register() {
    Add(TypeOf<T>());
  }
  static const TypeInfo* Find(std::string_view name);
  static std::vector<std::string> Names();

 private:
  static void Add(const TypeInfo& info);
};

}  // namespace engine
