#pragma once
// The help window's topics, compiled into the program, and its history of "Next" steps. No
// widgets here.
//
// A topic page is a list of lines: the title as the topic shows it, the text (one paragraph or
// list line per line), and last the link to the next topic: its number in three digits, a
// blank and its title, or "000" when there is none.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// One line per topic in index order: the topic number in three digits, a blank, the index title.
QStringList HelpIndexLines();

// The page of topic `number`; empty when there is no such topic.
QStringList HelpTopicPage(std::uint16_t number);

// The topics the "Next" steps left behind, newest first; 0 marks an empty entry (topic 0 has
// no next link, so it is never recorded).
class TTopicHistory {
public:
    static constexpr int kSize = 25;

    void Clear() { entries_.fill(0); }
    bool NotEmpty() const;
    // The entries move down by one, the oldest is lost, entry 0 := topic.
    void Push(std::uint16_t topic);
    // The entries move up by one, entry 0 is lost, the last := 0.
    void Pop();
    std::uint16_t Entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

private:
    std::array<std::uint16_t, kSize> entries_{};
};
