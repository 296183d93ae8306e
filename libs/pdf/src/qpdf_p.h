// The qpdf headers, includable by clang 16 in C++20 mode.
//
// qpdf's JSON class holds a std::vector<JSON> inside one of its own nested
// classes. With C++20, libstdc++ declares the vector's destructor constexpr
// and clang 16 instantiates it while JSON is still incomplete, which fails.
// Declaring an explicit specialization of that one destructor before the
// headers keeps clang from instantiating it early; it is defined after them,
// once JSON is complete, with the body libstdc++ gives every vector. g++ needs
// none of this and gets the headers unchanged.
#pragma once

#include <memory>
#include <vector>

#if defined(__clang__) && defined(__GLIBCXX__)
class JSON;
template <>
constexpr std::vector<JSON, std::allocator<JSON>>::~vector() noexcept;
#endif

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#if defined(__clang__) && defined(__GLIBCXX__)
template <>
constexpr std::vector<JSON, std::allocator<JSON>>::~vector() noexcept {
  std::_Destroy(this->_M_impl._M_start, this->_M_impl._M_finish, this->_M_get_Tp_allocator());
}
#endif
