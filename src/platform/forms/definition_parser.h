#pragma once
// The text form of a window definition: a tree of objects, each with its name, its class, its
// settings in stored order and then its child objects.
//
//   Form1: TForm1 {
//       Caption = "Form1"            a byte string, used as it stands
//       Font.Height = -11            a number
//       Color = clBtnFace            an identifier
//       AutoSize = false             a boolean
//       Font.Style = [fsBold]        a set
//       Parameters = {}              an empty collection
//       SQL.Strings = (utf8"text")   a list of strings; utf8"..." holds UTF-8
//       DataSource = @DataSource1    a reference to a component
//       OnClick -> Button1Click      an event bound to a method of the window
//       Label1: TLabel { ... }       a child object
//   }
//
// Strings take the escapes \" \\ and \xHH; "#" starts a comment that runs to the end of the line.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/system/stored_value.h"

namespace tf {

struct ComponentReference {
    std::string name;
};
struct HandlerName {
    std::string name;
};

struct DefinitionProperty {
    std::string name;
    std::variant<StoredValue, ComponentReference, HandlerName> value;
    int line = 0;
};

struct DefinitionObject {
    std::string name;
    std::string className;
    std::vector<DefinitionProperty> properties;
    std::vector<DefinitionObject> children;
    int line = 0;
};

// Parses a whole definition. A UTF-8 string is decoded (sequences of one to three bytes only,
// malformed input gives "") and converted to the ANSI code page. Throws an Exception naming
// `source` and the line when the text is damaged.
DefinitionObject parseDefinition(std::string_view text, std::string_view source);

}  // namespace tf
