// A JSON document tree of its own, the floor's second DOM reader: it shares no code with RapidJSON,
// so that a floor that measured less than a document's work would show as the two disagreeing.
//
// One NUL-terminated text at a time is parsed by recursive descent into nodes and decoded strings
// held in buffers of fixed size, reused for every text; nothing is allocated per text. As a document
// must, it gives any child of an array or object by index: children are gathered on a stack while
// their container is read, then laid out side by side. A text that does not fit, or is not JSON, is
// refused.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace Bench
{
    class JsonTree
    {
    public:
        enum class Kind : std::uint8_t
        {
            NUL,
            FALSE_VALUE,
            TRUE_VALUE,
            NUMBER,
            STRING,
            ARRAY,
            OBJECT
        };

        // Members of an object are its children in pairs: the name (a string), then the value.
        struct Node
        {
            Kind m_kind = Kind::NUL;
            std::uint32_t m_length = 0;   // of the text, or the number of children
            std::uint32_t m_first = 0;    // index of the first child
            const char* m_text = nullptr; // decoded string or the number's own text
        };

        JsonTree(std::size_t in_nodes, std::size_t in_textBytes)
            : m_nodes(in_nodes), m_stack(in_nodes), m_text(in_textBytes)
        {
        }

        // The root, or null when the text is not one JSON value or does not fit.
        const Node* Parse(const char* in_text)
        {
            m_used = 0;
            m_stackUsed = 0;
            m_textUsed = 0;
            m_at = in_text;
            m_failed = false;
            m_root = Value(0);
            SkipBlanks();
            return (m_failed || '\0' != *m_at) ? nullptr : &m_root;
        }

        const Node& Child(const Node& in_container, std::uint32_t in_index) const
        {
            return m_nodes[in_container.m_first + in_index];
        }

        // The value of the named member of an object, or null.
        const Node* Member(const Node& in_object, const char* in_name) const
        {
            std::size_t length = std::strlen(in_name);
            for (std::uint32_t i = 0; i < in_object.m_length; i += 2)
            {
                const Node& name = Child(in_object, i);
                if (name.m_length == length && 0 == std::memcmp(name.m_text, in_name, length))
                {
                    return &Child(in_object, i + 1);
                }
            }
            return nullptr;
        }

    private:
        static constexpr int MAX_DEPTH = 64;

        Node Fail()
        {
            m_failed = true;
            return Node();
        }

        static Node Leaf(Kind in_kind)
        {
            Node node;
            node.m_kind = in_kind;
            return node;
        }

        void SkipBlanks()
        {
            while (' ' == *m_at || '\t' == *m_at || '\n' == *m_at || '\r' == *m_at)
            {
                ++m_at;
            }
        }

        bool Literal(const char* in_word)
        {
            std::size_t length = std::strlen(in_word);
            if (0 != std::strncmp(m_at, in_word, length))
            {
                return false;
            }
            m_at += length;
            return true;
        }

        Node Value(int in_depth)
        {
            SkipBlanks();
            if (in_depth > MAX_DEPTH)
            {
                return Fail();
            }
            switch (*m_at)
            {
                case '{': return Container(Kind::OBJECT, '}', in_depth);
                case '[': return Container(Kind::ARRAY, ']', in_depth);
                case '"': return String();
                case 't': return Literal("true") ? Leaf(Kind::TRUE_VALUE) : Fail();
                case 'f': return Literal("false") ? Leaf(Kind::FALSE_VALUE) : Fail();
                case 'n': return Literal("null") ? Leaf(Kind::NUL) : Fail();
                default: return Number();
            }
        }

        // Objects and arrays alike; an object's children alternate names and values.
        Node Container(Kind in_kind, char in_close, int in_depth)
        {
            Node self = Leaf(in_kind);
            const std::size_t mark = m_stackUsed;
            ++m_at;
            SkipBlanks();
            if (in_close == *m_at)
            {
                ++m_at;
                return self;
            }
            for (;;)
            {
                if (Kind::OBJECT == in_kind)
                {
                    SkipBlanks();
                    if ('"' != *m_at)
                    {
                        return Fail();
                    }
                    Push(String());
                    SkipBlanks();
                    if (m_failed || ':' != *m_at++)
                    {
                        return Fail();
                    }
                }
                Push(Value(in_depth + 1));
                SkipBlanks();
                if (m_failed)
                {
                    return Node();
                }
                if (',' == *m_at)
                {
                    ++m_at;
                    continue;
                }
                if (in_close != *m_at)
                {
                    return Fail();
                }
                ++m_at;
                return LayOut(self, mark);
            }
        }

        void Push(const Node& in_child)
        {
            if (m_stackUsed == m_stack.size())
            {
                Fail();
                return;
            }
            m_stack[m_stackUsed++] = in_child;
        }

        // The children gathered since the mark move side by side into the nodes.
        Node LayOut(Node io_container, std::size_t in_mark)
        {
            const std::size_t count = m_stackUsed - in_mark;
            if (m_used + count > m_nodes.size())
            {
                return Fail();
            }
            std::memcpy(&m_nodes[m_used], &m_stack[in_mark], count * sizeof(Node));
            io_container.m_first = static_cast<std::uint32_t>(m_used);
            io_container.m_length = static_cast<std::uint32_t>(count);
            m_used += count;
            m_stackUsed = in_mark;
            return io_container;
        }

        static int HexDigit(char in_char)
        {
            if (in_char >= '0' && in_char <= '9') return in_char - '0';
            if (in_char >= 'a' && in_char <= 'f') return in_char - 'a' + 10;
            if (in_char >= 'A' && in_char <= 'F') return in_char - 'A' + 10;
            return -1;
        }

        bool Hex4(unsigned& out_unit)
        {
            out_unit = 0;
            for (int i = 0; i < 4; ++i)
            {
                int digit = HexDigit(m_at[i]);
                if (digit < 0)
                {
                    return false;
                }
                out_unit = out_unit * 16 + static_cast<unsigned>(digit);
            }
            m_at += 4;
            return true;
        }

        static char* PutUtf8(char* out_at, unsigned in_code)
        {
            if (in_code < 0x80)
            {
                *out_at++ = static_cast<char>(in_code);
            }
            else if (in_code < 0x800)
            {
                *out_at++ = static_cast<char>(0xC0 | (in_code >> 6));
                *out_at++ = static_cast<char>(0x80 | (in_code & 0x3F));
            }
            else if (in_code < 0x10000)
            {
                *out_at++ = static_cast<char>(0xE0 | (in_code >> 12));
                *out_at++ = static_cast<char>(0x80 | ((in_code >> 6) & 0x3F));
                *out_at++ = static_cast<char>(0x80 | (in_code & 0x3F));
            }
            else
            {
                *out_at++ = static_cast<char>(0xF0 | (in_code >> 18));
                *out_at++ = static_cast<char>(0x80 | ((in_code >> 12) & 0x3F));
                *out_at++ = static_cast<char>(0x80 | ((in_code >> 6) & 0x3F));
                *out_at++ = static_cast<char>(0x80 | (in_code & 0x3F));
            }
            return out_at;
        }

        // Decoded into the text buffer in one pass; an escape's UTF-8 takes at most four bytes.
        Node String()
        {
            Node self = Leaf(Kind::STRING);
            ++m_at;
            char* start = m_text.data() + m_textUsed;
            char* out = start;
            char* limit = m_text.data() + m_text.size() - 4;
            if (m_failed || out >= limit)
            {
                return Fail();
            }
            for (;;)
            {
                char c = *m_at++;
                if ('"' == c)
                {
                    break;
                }
                if (static_cast<unsigned char>(c) < 0x20)
                {
                    return Fail();
                }
                if (out == limit)
                {
                    return Fail();
                }
                if ('\\' != c)
                {
                    *out++ = c;
                    continue;
                }
                char escape = *m_at++;
                switch (escape)
                {
                    case '"': *out++ = '"'; break;
                    case '\\': *out++ = '\\'; break;
                    case '/': *out++ = '/'; break;
                    case 'b': *out++ = '\b'; break;
                    case 'f': *out++ = '\f'; break;
                    case 'n': *out++ = '\n'; break;
                    case 'r': *out++ = '\r'; break;
                    case 't': *out++ = '\t'; break;
                    case 'u':
                    {
                        unsigned code = 0;
                        if (!Hex4(code))
                        {
                            return Fail();
                        }
                        unsigned low = 0;
                        if (code >= 0xD800 && code < 0xDC00 && '\\' == m_at[0] && 'u' == m_at[1])
                        {
                            m_at += 2;
                            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            {
                                return Fail();
                            }
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        }
                        out = PutUtf8(out, code);
                        break;
                    }
                    default: return Fail();
                }
            }
            *out++ = '\0';
            m_textUsed += static_cast<std::size_t>(out - start);
            self.m_text = start;
            self.m_length = static_cast<std::uint32_t>(out - start - 1);
            return self;
        }

        Node Number()
        {
            const char* start = m_at;
            while (('0' <= *m_at && *m_at <= '9') || '-' == *m_at || '+' == *m_at || '.' == *m_at || 'e' == *m_at ||
                   'E' == *m_at)
            {
                ++m_at;
            }
            if (start == m_at)
            {
                return Fail();
            }
            Node self = Leaf(Kind::NUMBER);
            self.m_text = start;
            self.m_length = static_cast<std::uint32_t>(m_at - start);
            return self;
        }

        std::vector<Node> m_nodes;
        std::vector<Node> m_stack;
        std::vector<char> m_text;
        Node m_root;
        std::size_t m_used = 0;
        std::size_t m_stackUsed = 0;
        std::size_t m_textUsed = 0;
        const char* m_at = nullptr;
        bool m_failed = false;
    };
}
