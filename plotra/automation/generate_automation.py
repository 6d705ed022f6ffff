#!/usr/bin/python3
"""Generates the drawing control's automation interface from its table.

    generate_automation.py TABLE OUTPUT_DIR

TABLE is type_library.table (its format is described at its top). The
generator checks the table as a whole (names, dispatch identifiers, function
positions, types) and writes into OUTPUT_DIR:

    plotra_interface.h         IID_IPlotra, plrViewMouseToolVals, the records
                               of VARIANT results, struct IPlotra
    plotra_members.h           the member, function, argument and record
                               tables, GetIDsOfNames' names, and the X-macro
                               PLOTRA_FOR_EACH_FUNCTION
    plotra_automation_base.h   PlotraAutomationBase: IPlotra's functions and
    plotra_automation_base.cpp   the typed hooks they forward to
    cad_events.h               DIID_CADEvents, the event table, CadEventsProxy
    plotra_automation_hooks.h  PLOTRA_AUTOMATION_HOOK_DECLARATIONS, every hook
                               declared override, for the body of a class
                               derived from PlotraAutomationBase
    recording_plotra.h         RecordingPlotra, a PlotraAutomationBase that
    recording_plotra.cpp         records every hook call (tests and fuzzing)

A file is rewritten only when its text changes, so an unchanged table does
not rebuild its users. Errors name the table line and end with exit code 1.
"""

import os
import re
import sys

IDENTIFIER = re.compile(r'[A-Za-z_][A-Za-z0-9_]*$')
GUID = re.compile(r'\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}$')

# Table type -> ValueType enumerator.
SCALARS = {
    'I2': 'I2',
    'I4': 'I4',
    'R8': 'R8',
    'BOOL': 'Bool',
    'BSTR': 'Bstr',
    'OLE_COLOR': 'Color',
    'INT': 'Int',
    'plrViewMouseToolVals': 'MouseTool',
}
# ValueType -> the C++ type in the interface's signatures.
INTERFACE_TYPE = {
    'I2': 'SHORT',
    'I4': 'LONG',
    'R8': 'DOUBLE',
    'Bool': 'VARIANT_BOOL',
    'Bstr': 'BSTR',
    'Color': 'OLE_COLOR',
    'Int': 'INT',
    'MouseTool': '::plrViewMouseToolVals',
    'Variant': 'VARIANT',
}
# ValueType -> the C++ type a hook takes an argument as.
HOOK_ARGUMENT = {
    'I2': 'SHORT',
    'I4': 'LONG',
    'R8': 'double',
    'Bool': 'bool',
    'Bstr': 'std::u16string_view',
    'Color': 'OLE_COLOR',
    'Int': 'INT',
    'MouseTool': '::plrViewMouseToolVals',
}
# ValueType -> the C++ type a hook answers a scalar result in.
HOOK_RESULT = {
    'I2': 'SHORT',
    'I4': 'LONG',
    'R8': 'double',
    'Bool': 'bool',
    'Bstr': 'platform::com::Bstr',
    'Color': 'OLE_COLOR',
    'Int': 'INT',
    'MouseTool': '::plrViewMouseToolVals',
}
RECORD_FIELD_TYPES = ('I2', 'I4', 'R8')
# Names the base class declares itself; no hook or function may take one.
RESERVED = {
    'QueryInterface', 'AddRef', 'Release', 'GetTypeInfoCount', 'GetTypeInfo',
    'GetIDsOfNames', 'Invoke', 'AutomationClientSite', 'RefusesRunTimeOnlyGetter',
}


class TableError(Exception):
    pass


class Arg:
    def __init__(self, type_, name):
        self.type = type_  # ValueType enumerator
        self.name = name


class Member:
    pass


class Function:
    """One entry of the function table."""

    def __init__(self, member, kind, position):
        self.member = member
        self.kind = kind  # 'Method', 'Get' or 'Put'
        self.position = position

    @property
    def cpp_name(self):
        if self.kind == 'Method':
            return self.member.name
        return ('get_' if self.kind == 'Get' else 'put_') + self.member.name

    @property
    def hook_name(self):
        return {'Method': 'Do', 'Get': 'Get', 'Put': 'Put'}[self.kind] + self.member.name

    @property
    def display_name(self):
        if self.kind == 'Method':
            return self.member.name
        return ('get ' if self.kind == 'Get' else 'put ') + self.member.name

    @property
    def arguments(self):
        """Every argument before the result, in declared order."""
        args = list(self.member.args)
        if self.kind == 'Put':
            args.append(Arg(self.member.type, 'newVal'))
        return args

    @property
    def result(self):
        """(ValueType, content, record) of the result; ValueType 'Void' for none."""
        if self.kind == 'Put':
            return ('Void', 'None', None)
        return (self.member.type, self.member.content, self.member.record)

    @property
    def run_time_only(self):
        return self.kind == 'Get' and self.member.run_time_only


def parse_arguments(text, where, records_allowed=False):
    args = []
    if not text.strip():
        return args
    for part in text.split(','):
        words = part.split()
        if len(words) != 2:
            raise TableError(f'{where}: an argument is "TYPE Name", not "{part.strip()}"')
        type_, name = words
        if type_ not in SCALARS:
            raise TableError(f'{where}: unknown argument type "{type_}"')
        if not IDENTIFIER.match(name):
            raise TableError(f'{where}: bad argument name "{name}"')
        args.append(Arg(SCALARS[type_], name))
    names = [a.name.lower() for a in args]
    if len(set(names)) != len(names):
        raise TableError(f'{where}: two arguments with one name')
    return args


def parse_result_type(text, records, where):
    """(ValueType, content, record name) of a type column."""
    if text in SCALARS:
        return SCALARS[text], 'None', None
    if text == 'VARIANT:I4[]':
        return 'Variant', 'I4Array', None
    if text == 'VARIANT:I2[]':
        return 'Variant', 'I2Array', None
    m = re.match(r'VARIANT:([A-Za-z_][A-Za-z0-9_]*)(\[\])?$', text)
    if m and m.group(1) in records:
        return 'Variant', 'RecordArray' if m.group(2) else 'Record', m.group(1)
    raise TableError(f'{where}: unknown type "{text}"')


def read_table(path):
    table = {'interface': None, 'events_name': None, 'events_guid': None,
             'records': {}, 'record_order': [], 'enum_name': None, 'enum': [],
             'members': [], 'events': []}
    section = None
    base = os.path.basename(path)
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for number, raw in enumerate(lines, 1):
        where = f'{base}:{number}'
        line = raw.split('#', 1)[0].rstrip()
        if not line.strip():
            continue
        words = line.split()
        head = words[0]
        if head == 'interface':
            if len(words) != 3 or words[1] != 'IPlotra' or not GUID.match(words[2]):
                raise TableError(f'{where}: expected "interface IPlotra {{GUID}}"')
            table['interface'] = words[2]
            section = None
        elif head == 'record':
            m = re.match(r'record\s+(\S+)\s+(.*)$', line)
            if not m or not IDENTIFIER.match(m.group(1)):
                raise TableError(f'{where}: expected "record Name fields"')
            name = m.group(1)
            if name in table['records']:
                raise TableError(f'{where}: record {name} given twice')
            fields = parse_arguments(m.group(2), where)
            if not fields or any(a.type not in RECORD_FIELD_TYPES for a in fields):
                raise TableError(f'{where}: record fields are I2, I4 or R8')
            table['records'][name] = fields
            table['record_order'].append(name)
            section = None
        elif head == 'enum':
            if len(words) != 2 or words[1] != 'plrViewMouseToolVals':
                raise TableError(f'{where}: expected "enum plrViewMouseToolVals"')
            table['enum_name'] = words[1]
            section = 'enum'
        elif head == 'members':
            if len(words) != 1:
                raise TableError(f'{where}: "members" stands alone')
            section = 'members'
        elif head == 'events':
            if len(words) != 3 or not IDENTIFIER.match(words[1]) or not GUID.match(words[2]):
                raise TableError(f'{where}: expected "events Name {{GUID}}"')
            table['events_name'], table['events_guid'] = words[1], words[2]
            section = 'events'
        elif section == 'enum':
            if len(words) != 2 or not IDENTIFIER.match(words[0]) or not re.match(r'-?\d+$', words[1]):
                raise TableError(f'{where}: expected "name value"')
            table['enum'].append((words[0], int(words[1])))
        elif section == 'members':
            table['members'].append(parse_member(line, table['records'], where))
        elif section == 'events':
            m = re.match(r'(\S+)\s+(-?\d+)\s*(.*)$', line)
            if not m or not IDENTIFIER.match(m.group(1)):
                raise TableError(f'{where}: expected "Event dispid arguments"')
            table['events'].append((m.group(1), int(m.group(2)), parse_arguments(m.group(3), where),
                                    where))
        else:
            raise TableError(f'{where}: a row outside of any section')
    check_table(table)
    return table


def parse_member(line, records, where):
    m = re.match(r'(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s*(.*)$', line)
    if not m:
        raise TableError(f'{where}: expected "name dispid kind pos put flags type [arguments]"')
    name, dispid, kind, pos, put, flags, type_, args = m.groups()
    member = Member()
    member.where = where
    if not IDENTIFIER.match(name):
        raise TableError(f'{where}: bad member name "{name}"')
    member.name = name
    if not re.match(r'-?\d+$', dispid):
        raise TableError(f'{where}: bad dispatch identifier "{dispid}"')
    member.dispid = int(dispid)
    if kind not in ('method', 'get', 'get/put'):
        raise TableError(f'{where}: kind is method, get or get/put, not "{kind}"')
    member.kind = kind
    if not re.match(r'\d+$', pos):
        raise TableError(f'{where}: bad position "{pos}"')
    member.pos = int(pos)
    if kind == 'get/put':
        if not re.match(r'\d+$', put):
            raise TableError(f'{where}: a get/put property needs its putter position')
        member.put = int(put)
    elif put != '-':
        raise TableError(f'{where}: only a get/put property has a putter position')
    else:
        member.put = None
    if flags != '-' and (not re.match(r'[RH]+$', flags) or len(set(flags)) != len(flags)):
        raise TableError(f'{where}: flags are R, H or -, not "{flags}"')
    member.run_time_only = 'R' in flags
    member.hidden = 'H' in flags
    if member.run_time_only and kind == 'method':
        raise TableError(f'{where}: R marks a getter; a method has none')
    if type_ == 'void':
        if kind != 'method':
            raise TableError(f'{where}: a property has a type')
        member.type, member.content, member.record = 'Void', 'None', None
    else:
        member.type, member.content, member.record = parse_result_type(type_, records, where)
        if member.type == 'Variant' and kind == 'get/put':
            raise TableError(f'{where}: a VARIANT property cannot be written')
    member.args = parse_arguments(args, where)
    if any(a.name in ('pVal', 'newVal') or camel(a.name) in ('value', 'result')
           for a in member.args):
        raise TableError(f'{where}: pVal, newVal, value and result name results and put values')
    return member


def check_table(table):
    if table['interface'] is None:
        raise TableError('the table names no interface')
    if table['events_name'] is None:
        raise TableError('the table has no events section')
    members = table['members']
    if not members:
        raise TableError('the table has no members')
    seen_names, seen_dispids = {}, {}
    for m in members:
        key = m.name.lower()
        if key in seen_names:
            raise TableError(f'{m.where}: {m.name} is given twice (names ignore case)')
        seen_names[key] = m
        if m.dispid in seen_dispids:
            raise TableError(f'{m.where}: dispatch identifier {m.dispid} is also '
                             f'{seen_dispids[m.dispid].name}\'s')
        seen_dispids[m.dispid] = m
    functions = build_functions(members)
    positions = sorted(f.position for f in functions)
    if positions != list(range(len(functions))):
        taken = {}
        for f in functions:
            if f.position in taken:
                raise TableError(f'{f.member.where}: position {f.position} is also '
                                 f'{taken[f.position].display_name}\'s')
            taken[f.position] = f
        missing = sorted(set(range(len(functions))) - set(taken))
        raise TableError(f'the function positions leave out {missing[:5]}')
    names = set(RESERVED)
    for f in functions:
        for n in (f.cpp_name, f.hook_name):
            if n in names:
                raise TableError(f'{f.member.where}: the C++ name {n} is taken twice')
            names.add(n)
    enum_names = [n for n, _ in table['enum']]
    enum_values = [v for _, v in table['enum']]
    if not enum_names or len(set(enum_names)) != len(enum_names) or \
            len(set(enum_values)) != len(enum_values):
        raise TableError('the enumeration needs distinct names and values')
    event_names = [e[0] for e in table['events']]
    event_ids = [e[1] for e in table['events']]
    if not event_names or len(set(n.lower() for n in event_names)) != len(event_names) or \
            len(set(event_ids)) != len(event_ids):
        raise TableError('the events need distinct names and dispatch identifiers')
    table['functions'] = sorted(functions, key=lambda f: f.position)


def build_functions(members):
    functions = []
    for m in members:
        if m.kind == 'method':
            functions.append(Function(m, 'Method', m.pos))
        else:
            functions.append(Function(m, 'Get', m.pos))
            if m.kind == 'get/put':
                functions.append(Function(m, 'Put', m.put))
    return functions


# ---------------------------------------------------------------------------
# Output helpers

HEADER = '// Generated by plotra/automation/generate_automation.py from type_library.table.\n' \
         '// Do not edit: change the table.\n'


def camel(name):
    """A hook parameter name: lower camel case of the type library's name."""
    if re.match(r'[A-Z0-9]+$', name):
        return name.lower()
    return name[0].lower() + name[1:]


def declaration(head, params, tail, indent=''):
    """head(params)tail, wrapped at 100 columns with the parameters aligned
    after the opening parenthesis, as the repository's clang-format does."""
    one = f'{indent}{head}({", ".join(params)}){tail}'
    if len(one) <= 100:
        return one + '\n'
    lines, line = [], f'{indent}{head}('
    column = len(line)
    for i, p in enumerate(params):
        piece = p + (', ' if i + 1 < len(params) else '')
        ending = '' if i + 1 < len(params) else ')' + tail
        if len(line) + len(piece.rstrip()) + len(ending) > 100 and line.strip() and \
                not line.endswith('('):
            lines.append(line.rstrip())
            line = ' ' * column
        line += piece
    lines.append(line.rstrip() + ')' + tail)
    return '\n'.join(lines) + '\n'


def u16(text):
    return 'u"' + text + '"'


def interface_parameters(f):
    params = [INTERFACE_TYPE[a.type] + ' ' + a.name for a in f.arguments]
    rtype = f.result[0]
    if rtype != 'Void':
        params.append(INTERFACE_TYPE[rtype] + ' *pVal')
    return params


def hook_result_type(f):
    rtype, content, record = f.result
    if rtype == 'Void':
        return None
    if rtype == 'Variant':
        return {
            'I4Array': 'std::vector<LONG>',
            'I2Array': 'std::vector<SHORT>',
            'Record': record,
            'RecordArray': f'std::vector<{record}>',
        }[content]
    return HOOK_RESULT[rtype]


def hook_parameters(f):
    params = [f'{HOOK_ARGUMENT[a.type]} {camel(a.name) if a.name != "newVal" else "value"}'
              for a in f.arguments]
    rt = hook_result_type(f)
    if rt is not None:
        params.append(f'{rt} &{"value" if f.kind == "Get" else "result"}')
    return params


def hook_call_arguments(f):
    out = []
    for a in f.arguments:
        if a.type == 'Bool':
            out.append(f'{a.name} != VARIANT_FALSE')
        elif a.type == 'Bstr':
            out.append(f'platform::com::BstrView({a.name})')
        else:
            out.append(a.name)
    return out


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


# ---------------------------------------------------------------------------
# plotra_interface.h

def gen_interface(t):
    o = [HEADER, '''// The control's dual automation interface IPlotra as compiled hosts call it:
// its functions in their fixed function-table order (position p is vtable
// slot 7 + p, after IUnknown's three and IDispatch's four functions), with
// the signatures of the type library: a getter answers through its last
// argument (pVal), a putter takes the value last (newVal), a method's result
// is its last argument. Texts passed in stay the caller's; texts, arrays and
// VARIANTs answered belong to the caller.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

#include <cstddef>

''']
    o.append(f'inline constexpr IID IID_IPlotra =\n    platform::com::ParseGuid("{t["interface"]}");\n\n')
    o.append('// The mouse tools of the view; the positive values are also the shape type\n'
             '// codes. Every 32-bit value is representable, as callers may store any.\n')
    o.append(f'enum {t["enum_name"]} : LONG {{\n')
    for n, v in t['enum']:
        o.append(f'  {n} = {v},\n')
    o.append('};\n\n')
    o.append('namespace plotra::automation {\n\n')
    for name in t['record_order']:
        fields = t['records'][name]
        o.append(f'// Carried by a VARIANT result as a VT_ARRAY of VT_VARIANT, one element per\n'
                 f'// field in this order.\n')
        o.append(f'struct {name} {{\n')
        for a in fields:
            o.append(f'  {HOOK_ARGUMENT[a.type]} {camel(a.name)} = 0;\n')
        o.append(f'\n  static constexpr std::size_t kFieldCount = {len(fields)};\n')
        o.append(f'  friend bool operator==(const {name} &, const {name} &) = default;\n')
        o.append('};\n\n')
        o.append(f'// Writes the fields of `record` into `fields` (kFieldCount VARIANTs that\n'
                 f'// hold nothing).\n')
        o.append(f'inline void StoreFields(const {name} &record, VARIANT *fields) {{\n')
        for i, a in enumerate(fields):
            member = {'I2': 'iVal', 'I4': 'lVal', 'R8': 'dblVal'}[a.type]
            vt = {'I2': 'VT_I2', 'I4': 'VT_I4', 'R8': 'VT_R8'}[a.type]
            o.append(f'  fields[{i}].vt = {vt};\n  fields[{i}].{member} = record.{camel(a.name)};\n')
        o.append('}\n\n')
    o.append('} // namespace plotra::automation\n\n')
    o.append('struct IPlotra : IDispatch {\n')
    for f in t['functions']:
        m = f.member
        note = f'{f.position}: {f.display_name}, dispid {m.dispid}'
        if f.run_time_only:
            note += ', run-time only'
        if m.hidden:
            note += ', hidden'
        o.append(f'  // {note}\n')
        o.append(declaration(f'virtual HRESULT {f.cpp_name}', interface_parameters(f), ' = 0;',
                             '  '))
    o.append('};\n')
    o.append('DECLARE_COM_INTERFACE(IPlotra, IDispatch, IID_IPlotra)\n')
    return ''.join(o)


# ---------------------------------------------------------------------------
# plotra_members.h

def gen_members(t):
    functions = t['functions']
    members = t['members']
    o = [HEADER, '''// The tables of the automation interface: every member, every function of
// the function table (in table order), their arguments, the records of
// VARIANT results, the names GetIDsOfNames knows, and the X-macro that lists
// each function with its result and argument types for code that needs the
// C++ signature (the dispatcher, tests).
#pragma once

#include "plotra/automation/value_types.h"

#include <array>
#include <cstdint>

namespace plotra::automation {

''']
    args, arg_index = [], {}
    for f in functions:
        arg_index[f.position] = len(args)
        args.extend(f.arguments)
    fields, field_index = [], {}
    for name in t['record_order']:
        field_index[name] = len(fields)
        fields.extend(t['records'][name])
    record_number = {name: i for i, name in enumerate(t['record_order'])}
    max_args = max(len(f.arguments) for f in functions)

    o.append(f'inline constexpr std::size_t kMaxArguments = {max_args};\n\n')
    o.append(f'inline constexpr std::array<Argument, {len(args)}> kArguments = {{{{\n')
    for a in args:
        o.append(f'    {{"{a.name}", ValueType::{a.type}}},\n')
    o.append('}};\n\n')
    o.append(f'inline constexpr std::array<Argument, {len(fields)}> kRecordFields = {{{{\n')
    for a in fields:
        o.append(f'    {{"{a.name}", ValueType::{a.type}}},\n')
    o.append('}};\n\n')
    o.append(f'inline constexpr std::array<RecordInfo, {len(t["record_order"])}> kRecords = {{{{\n')
    for name in t['record_order']:
        o.append(f'    {{"{name}", {field_index[name]}, {len(t["records"][name])}}},\n')
    o.append('}};\n\n')
    o.append('// In function-table order: kFunctions[p].position == p.\n')
    o.append(f'inline constexpr std::array<FunctionInfo, {len(functions)}> kFunctions = {{{{\n')
    for f in functions:
        rtype, content, record = f.result
        rec = record_number[record] if record else -1
        o.append(f'    {{"{f.member.name}", FunctionKind::{f.kind}, {f.member.dispid}, {f.position}, '
                 f'{arg_index[f.position]}, {len(f.arguments)}, ValueType::{rtype}, '
                 f'VariantContent::{content}, {rec}, {str(f.run_time_only).lower()}, '
                 f'{str(f.member.hidden).lower()}}},\n')
    o.append('}};\n\n')
    o.append('// In the order of the table.\n')
    o.append(f'inline constexpr std::array<MemberInfo, {len(members)}> kMembers = {{{{\n')
    for m in members:
        kind = 'Method' if m.kind == 'method' else 'Property'
        put = m.put if m.put is not None else -1
        o.append(f'    {{"{m.name}", {m.dispid}, MemberKind::{kind}, '
                 f'{str(m.kind == "get/put").lower()}, {str(m.run_time_only).lower()}, '
                 f'{str(m.hidden).lower()}, {m.pos}, {put}}},\n')
    o.append('}};\n\n')
    order = sorted(range(len(members)), key=lambda i: members[i].dispid)
    o.append('// Indices into kMembers, by ascending dispatch identifier.\n')
    o.append(f'inline constexpr std::array<std::uint16_t, {len(members)}> kMembersByDispid = {{{{\n')
    for i in range(0, len(order), 12):
        o.append('    ' + ', '.join(str(x) for x in order[i:i + 12]) + ',\n')
    o.append('}};\n\n')
    o.append('// The member names GetIDsOfNames knows (it ignores their case).\n')
    o.append(f'inline constexpr std::array<platform::com::DispatchName, {len(members)}> '
             f'kDispatchNames = {{{{\n')
    for m in members:
        o.append(f'    {{{u16(m.name)}, {m.dispid}}},\n')
    o.append('}};\n\n')
    o.append('} // namespace plotra::automation\n\n')
    o.append('// X(position, function, result type, argument types...) for every function\n'
             '// of the function table, in order; the types are ValueType enumerators.\n')
    o.append('#define PLOTRA_FOR_EACH_FUNCTION(X)')
    for f in functions:
        types = [f.result[0]] + [a.type for a in f.arguments]
        typelist = ', '.join('::plotra::automation::ValueType::' + x for x in types)
        o.append(f' \\\n  X({f.position}, {f.cpp_name}, {typelist})')
    o.append('\n')
    return ''.join(o)


# ---------------------------------------------------------------------------
# plotra_automation_base.h / .cpp

def gen_base_header(t):
    o = [HEADER, '''// PlotraAutomationBase: IPlotra and its IDispatch side, written once for
// every member, forwarding each function to one typed hook that the control
// implements.
//
// What the base does for every member, so that no hook repeats it:
//  - IDispatch: GetIDsOfNames knows every member name (any case) and nothing
//    else; Invoke converts each argument to its declared type
//    (VariantChangeType), checks the argument count and the kind of call,
//    and calls the same function of the function table that a compiled host
//    calls (see automation_dispatch.cpp for the rules and results).
//  - Run-time-only getters first ask the container for the ambient UserMode
//    through AutomationClientSite(); only a VT_BOOL false answer refuses the
//    call with CTL_E_GETNOTSUPPORTED, the result untouched. No site, no
//    ambient IDispatch, a failing call or another type of answer: run time.
//  - A null result pointer gives E_POINTER (after the UserMode check).
//  - Boolean results are VARIANT_FALSE before the hook runs and VARIANT_TRUE
//    or VARIANT_FALSE after it; Boolean arguments reach the hooks as bool
//    (any non-zero value is true).
//  - Text arguments reach the hooks as views of the caller's text (a null
//    BSTR is the empty text), valid during the call. Text results start as a
//    null BSTR; the hook's Bstr is handed to the caller when it succeeds.
//  - VARIANT results are initialised to VT_EMPTY; when the hook answers
//    S_OK its vector or record is packed into a new zero-based SAFEARRAY
//    owned by the caller (see the table's type column); any other answer
//    (S_FALSE included) leaves VT_EMPTY and is passed on.
//  - Scalar results alias the caller's variable: a hook that does not assign
//    leaves it as the caller had it; a hook answers the member's neutral
//    value itself.
//  - A hook's HRESULT is the member's; a hook that throws gives
//    E_OUTOFMEMORY (std::bad_alloc) or E_UNEXPECTED, and nothing crosses the
//    interface.
//
// Every hook is pure virtual: a control that leaves one out cannot be
// instantiated. The interface functions are final, so a control cannot
// bypass these rules for one member.
#pragma once

#include "plotra/automation/plotra_interface.h"

#include "platform/com/bstr.h"
#include "platform/com/com_object.h"
#include "platform/com/ole.h"

#include <string_view>
#include <vector>

namespace plotra::automation {

class PlotraAutomationBase : public IPlotra {
public:
  using Interfaces = platform::com::InterfaceList<IPlotra>;

  // IDispatch. No type information is provided: GetTypeInfoCount answers 0.
  HRESULT GetTypeInfoCount(UINT *pctinfo) final;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo **ppTInfo) final;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *rgszNames, UINT cNames, LCID lcid,
                        DISPID *rgDispId) final;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                 DISPPARAMS *pDispParams, VARIANT *pVarResult, EXCEPINFO *pExcepInfo,
                 UINT *puArgErr) final;

  // IPlotra, in function-table order.
''']
    for f in t['functions']:
        o.append(declaration(f'HRESULT {f.cpp_name}', interface_parameters(f), ' final;', '  '))
    o.append('''
protected:
  PlotraAutomationBase() = default;
  PlotraAutomationBase(const PlotraAutomationBase &) = delete;
  PlotraAutomationBase &operator=(const PlotraAutomationBase &) = delete;
  ~PlotraAutomationBase() = default;

  // The container's client site, whose ambient UserMode the run-time-only
  // getters ask; null when the control has none.
  virtual IOleClientSite *AutomationClientSite() const = 0;

  // The hooks, one per function, in function-table order: Do<Method>,
  // Get<Property>, Put<Property>. Index arguments come first; a getter
  // answers in `value`, a method in `result`.
''')
    for f in t['functions']:
        o.append(declaration(f'virtual HRESULT {f.hook_name}', hook_parameters(f), ' = 0;', '  '))
    o.append('''
private:
  // Whether the container reports design mode (ambient UserMode VT_BOOL false).
  bool RefusesRunTimeOnlyGetter() const;
};

} // namespace plotra::automation
''')
    return ''.join(o)


def gen_base_source(t):
    o = [HEADER, '''#include "plotra/automation/plotra_automation_base.h"

#include "plotra/automation/automation_conventions.h"

namespace plotra::automation {

using detail::Perform;

''']
    for f in t['functions']:
        o.append(declaration(f'HRESULT PlotraAutomationBase::{f.cpp_name}', interface_parameters(f),
                             ' {'))
        if f.run_time_only:
            o.append('  if (RefusesRunTimeOnlyGetter()) return CTL_E_GETNOTSUPPORTED;\n')
        call_args = hook_call_arguments(f)
        rtype, content, record = f.result
        if rtype == 'Void':
            o.append('  const auto hook = [&] {\n')
            o.append(declaration(f'return {f.hook_name}', call_args, ';', '    '))
            o.append('  };\n')
            o.append('  return Perform(hook);\n')
        else:
            rt = hook_result_type(f)
            name = 'value' if f.kind == 'Get' else 'result'
            o.append(f'  const auto hook = [&]({rt} &{name}) {{\n')
            o.append(declaration(f'return {f.hook_name}', call_args + [name], ';', '    '))
            o.append('  };\n')
            if rtype == 'Variant':
                o.append(f'  return detail::ProduceVariant<{rt}>(pVal, hook);\n')
            else:
                o.append(f'  return detail::Produce<ValueType::{rtype}>(pVal, hook);\n')
        o.append('}\n\n')
    o.append('} // namespace plotra::automation\n')
    return ''.join(o)


# ---------------------------------------------------------------------------
# plotra_automation_hooks.h

# Hook types spelled so that they mean the same in any namespace.
QUALIFIED = [
    (re.compile(r'\bstd::'), '::std::'),
    (re.compile(r'\bplatform::com::'), '::platform::com::'),
    # The interface's enumeration lives in the global namespace, beside
    # IPlotra; the drawing has an enumeration of the same name of its own.
    (re.compile(r'(?<![:\w])plrViewMouseToolVals\b'), '::plrViewMouseToolVals'),
]


def qualified(parameter, records):
    for pattern, replacement in QUALIFIED:
        parameter = pattern.sub(replacement, parameter)
    for name in records:
        parameter = re.sub(r'(?<![:\w])' + name + r'\b', '::plotra::automation::' + name, parameter)
    return parameter


def gen_hooks(t):
    o = [HEADER, '''// PLOTRA_AUTOMATION_HOOK_DECLARATIONS declares every hook of
// PlotraAutomationBase, in function-table order, as an override. A control
// puts it in its class body, under the access it wants for the hooks:
//
//   class PlotraControl : public platform::com::ComObject<
//                             plotra::automation::PlotraAutomationBase, ...> {
//   protected:
//     IOleClientSite *AutomationClientSite() const override;
//     PLOTRA_AUTOMATION_HOOK_DECLARATIONS
//   };
//
// and defines each hook wherever it likes, one family per source file if it
// wishes, with the same signature:
//
//   HRESULT PlotraControl::GetBackColor(OLE_COLOR &value) { ... }
//
// A hook declared here and defined nowhere fails at link time; a hook of the
// base missing here, or one whose signature drifts from the base's, fails
// to compile. Types are fully qualified, so the macro means the same in any
// namespace.
#pragma once

#include "plotra/automation/plotra_automation_base.h"

#define PLOTRA_AUTOMATION_HOOK_DECLARATIONS''']
    for f in t['functions']:
        m = f.member
        note = f'{f.position}: {f.display_name}, dispid {m.dispid}'
        params = [qualified(p, t['record_order']) for p in hook_parameters(f)]
        o.append(f' \\\n  /* {note} */ \\\n  HRESULT {f.hook_name}({", ".join(params)}) override;')
    o.append('\n')
    return ''.join(o)


# ---------------------------------------------------------------------------
# cad_events.h

def gen_events(t):
    events = t['events']
    name = t['events_name']
    o = [HEADER, f'''// The control's outgoing events: the dispinterface {name} that hosts
// implement (each event is one IDispatch::Invoke with DISPATCH_METHOD, the
// event's dispatch identifier and its arguments, no result), its table, and
// CadEventsProxy, which fires each event through a connection point with
// the arguments in the types of the type library (I2 as VT_I2, I4 as VT_I4,
// R8 as VT_R8), in declared order (they travel reversed in DISPPARAMS).
#pragma once

#include "plotra/automation/value_types.h"

#include "platform/com/connection_point.h"
#include "platform/com/guid.h"

#include <array>

// The identifier of the dispinterface {name}.
inline constexpr IID DIID_CADEvents =
    platform::com::ParseGuid("{t["events_guid"]}");

namespace plotra::automation {{

inline constexpr std::string_view kEventInterfaceName = "{name}";

''']
    args = []
    firsts = []
    for ev in events:
        firsts.append(len(args))
        args.extend(ev[2])
    o.append('// The dispatch identifiers of the events.\n')
    for ev in events:
        o.append(f'inline constexpr DISPID kEvent{ev[0]} = {ev[1]};\n')
    o.append('\n')
    o.append(f'inline constexpr std::array<Argument, {len(args)}> kEventArguments = {{{{\n')
    for a in args:
        o.append(f'    {{"{a.name}", ValueType::{a.type}}},\n')
    o.append('}};\n\n')
    o.append(f'inline constexpr std::array<EventInfo, {len(events)}> kEvents = {{{{\n')
    for ev, first in zip(events, firsts):
        o.append(f'    {{"{ev[0]}", {ev[1]}, {first}, {len(ev[2])}}},\n')
    o.append('}};\n\n')
    o.append('''// Fires the events through one connection point: every connected sink is
// called in connection order, each with freshly made arguments; a failing
// sink does not stop the others. Synchronous: a sink may call back into the
// control from its handler.
class CadEventsProxy {
public:
  explicit CadEventsProxy(platform::com::ConnectionPoint &point) : point_(point) {}

''')
    for ev in events:
        params = [f'{HOOK_ARGUMENT[a.type]} {a.name}' for a in ev[2]]
        o.append(declaration(f'void Fire{ev[0]}', params, ' {', '  '))
        o.append(declaration('point_.Fire', [f'kEvent{ev[0]}'] + [a.name for a in ev[2]], ';',
                             '    '))
        o.append('  }\n')
    o.append('''
private:
  platform::com::ConnectionPoint &point_;
};

} // namespace plotra::automation
''')
    return ''.join(o)


# ---------------------------------------------------------------------------
# recording_plotra.h / .cpp

def record_argument(a):
    if a.type == 'MouseTool':
        return f'Variant(LONG({camel_or_value(a)}))'
    return f'Variant({camel_or_value(a)})'


def camel_or_value(a):
    return 'value' if a.name == 'newVal' else camel(a.name)


def gen_recorder_header(t):
    return HEADER + '''// RecordingPlotra: a PlotraAutomationBase whose hooks record every call
// (the function's name as the function-table order writes it, "put
// BackColor", and its arguments as the hook got them, as VARIANTs: VT_I2,
// VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_UI4, a mouse tool as VT_I4) and answer
// the canned value of their result type with the canned HRESULT. For tests
// and fuzzing of the interface's plumbing.
#pragma once

#include "plotra/automation/plotra_automation_base.h"
#include "plotra/automation/plotra_automation_hooks.h"

#include "platform/com/com_ptr.h"
#include "platform/com/variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace plotra::automation {

// The values RecordingPlotra's hooks answer, one per result type.
struct CannedResults {
  SHORT i2 = -1234;
  LONG i4 = 987654;
  double r8 = -0.125;
  bool boolean = true;
  std::u16string text = u"canned text";
  bool nullText = false; // answer a null BSTR instead of `text`
  OLE_COLOR color = 0x00C08040;
  plrViewMouseToolVals mouseTool = plrPolygon;
  std::vector<LONG> i4Array{7, -8, 70000};
  std::vector<SHORT> i2Array{3, -4};
  StickyPointRef stickyPoint{123456, 7};
  std::vector<IntersectionPoint> intersections{{11, 1.5, -2.5}, {12, 3.25, 4.75}};
};

class RecordingPlotra : public platform::com::ComObject<PlotraAutomationBase> {
public:
  struct Call {
    std::string function;
    std::vector<platform::com::Variant> arguments;
  };

  std::vector<Call> calls;
  CannedResults canned;
  HRESULT answer = S_OK;            // what every hook returns
  bool throwBadAlloc = false;       // hooks throw std::bad_alloc instead
  platform::com::ComPtr<IOleClientSite> site;

protected:
  IOleClientSite *AutomationClientSite() const override { return site.Get(); }

  PLOTRA_AUTOMATION_HOOK_DECLARATIONS

private:
  HRESULT Record(std::string_view function, std::vector<platform::com::Variant> arguments);
  void Fill(SHORT &value) const { value = canned.i2; }
  void Fill(LONG &value) const { value = canned.i4; }
  void Fill(double &value) const { value = canned.r8; }
  void Fill(bool &value) const { value = canned.boolean; }
  void Fill(platform::com::Bstr &value) const;
  void Fill(OLE_COLOR &value) const { value = canned.color; }
  void Fill(plrViewMouseToolVals &value) const { value = canned.mouseTool; }
  void Fill(std::vector<LONG> &value) const { value = canned.i4Array; }
  void Fill(std::vector<SHORT> &value) const { value = canned.i2Array; }
  void Fill(StickyPointRef &value) const { value = canned.stickyPoint; }
  void Fill(std::vector<IntersectionPoint> &value) const { value = canned.intersections; }
};

} // namespace plotra::automation
'''


def gen_recorder_source(t):
    o = [HEADER, '''#include "plotra/automation/recording_plotra.h"

#include <new>
#include <utility>

namespace plotra::automation {

using platform::com::Variant;

HRESULT RecordingPlotra::Record(std::string_view function, std::vector<Variant> arguments) {
  if (throwBadAlloc) throw std::bad_alloc();
  calls.push_back({std::string(function), std::move(arguments)});
  return answer;
}

void RecordingPlotra::Fill(platform::com::Bstr &value) const {
  if (canned.nullText)
    value.Reset();
  else
    value = platform::com::Bstr(canned.text);
}

''']
    for f in t['functions']:
        o.append(declaration(f'HRESULT RecordingPlotra::{f.hook_name}', hook_parameters(f), ' {'))
        recorded = [record_argument(a) for a in f.arguments]
        if recorded:
            o.append('  std::vector<Variant> arguments;\n')
            for r in recorded:
                o.append(f'  arguments.push_back({r});\n')
            o.append(f'  const HRESULT hr = Record("{f.display_name}", std::move(arguments));\n')
        else:
            o.append(f'  const HRESULT hr = Record("{f.display_name}", {{}});\n')
        if f.result[0] != 'Void':
            o.append(f'  Fill({"value" if f.kind == "Get" else "result"});\n')
        o.append('  return hr;\n}\n\n')
    o.append('} // namespace plotra::automation\n')
    return ''.join(o)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    table_path, out = argv[1], argv[2]
    try:
        table = read_table(table_path)
    except TableError as e:
        sys.stderr.write(f'{table_path}: error: {e}\n')
        return 1
    os.makedirs(out, exist_ok=True)
    outputs = {
        'plotra_interface.h': gen_interface(table),
        'plotra_members.h': gen_members(table),
        'plotra_automation_base.h': gen_base_header(table),
        'plotra_automation_base.cpp': gen_base_source(table),
        'plotra_automation_hooks.h': gen_hooks(table),
        'cad_events.h': gen_events(table),
        'recording_plotra.h': gen_recorder_header(table),
        'recording_plotra.cpp': gen_recorder_source(table),
    }
    for name, text in outputs.items():
        write_if_changed(os.path.join(out, name), text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
