#pragma once
// The demo shard's texts: two books on the tables in the house (the red one the player may write, the
// blue one only read, page by page), a bulletin board with three posts beside the start point, a sign,
// the profiles behind the paperdoll's scroll, and a tip with a notice for "demo tip". The shard keeps
// what the player writes: book pages, board posts (the oldest post without replies goes when the
// board holds more than kBoardCapacity) and the player's own profile.

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/fakeshard/container_keeper.h"

namespace fakeshard {

class DemoTexts {
public:
    static constexpr uint32_t kWritableBook = 0x40000500;
    static constexpr uint32_t kReadOnlyBook = 0x40000501;
    static constexpr uint32_t kBoard = 0x40000510;
    static constexpr uint32_t kSign = 0x40000520;
    static constexpr uint32_t kFirstPost = 0x40000530;
    static constexpr size_t kBoardCapacity = 6;
    static constexpr int kWritablePages = 4;
    static constexpr int kReadOnlyPages = 5;
    static constexpr uint16_t kSignArt = 260;

    DemoTexts();

    // The books, the board and the sign as world items (0x1A).
    static std::vector<Message> WorldItems();
    // Answers using the books, the board and the sign (0x06), page requests and pages (0x66), book
    // headers (0x93, 0xD4), the board's requests and posts (0x71) and profile requests and updates
    // (0xB8); `notes` gets a line for everything the player wrote.
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes);

    struct Post {
        uint32_t serial = 0;
        uint32_t parent = 0;
        std::string author, subject, time;
        std::vector<std::string> body;
    };
    const std::vector<Post>& Posts() const { return m_posts; }
    const std::vector<std::vector<std::string>>& WritablePages() const { return m_pages; }
    const std::u16string& PlayerProfile() const { return m_profile; }

private:
    std::vector<Message> OpenBoard() const;
    Message Summary(const Post& post) const;
    Message WholePost(const Post& post) const;
    std::vector<Message> OnPost(const std::vector<uint8_t>& message, std::vector<std::string>& notes);

    std::string m_title = "Notes of a Wanderer";
    std::string m_author = "Aldric";
    std::vector<std::vector<std::string>> m_pages;
    std::vector<Post> m_posts;
    uint32_t m_nextSerial = kFirstPost + 3;
    std::u16string m_profile;
};

// "demo tip": a tip of the day (0xA6 type 0) and a notice (type 2).
std::vector<Message> DemoTipMessages();

} // namespace fakeshard
