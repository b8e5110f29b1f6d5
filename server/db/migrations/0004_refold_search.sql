-- The search folding now also lowers and strips the accents of every Latin
-- letter outside Vietnamese ("MÜLLER" is found by "muller", "Łódź" by
-- "lodz"), and lowers Greek and Cyrillic capitals. Rows saved before keep
-- those letters in their search column, so fold the column again with the
-- program's own folding (fold_for_search, registered on every connection).
--
-- Folding the stored text gives the same result as folding the fields it was
-- made from: the new folding does everything the old one did, and the old one
-- only lowered, removed accents or dropped combining marks. Only rows that
-- change are written, and the update triggers keep each trigram index in
-- step, removing the old text and adding the new one.
UPDATE uoms SET search_text = fold_for_search(search_text)
    WHERE search_text <> fold_for_search(search_text);
UPDATE product_groups SET search_text = fold_for_search(search_text)
    WHERE search_text <> fold_for_search(search_text);
UPDATE products SET search_text = fold_for_search(search_text)
    WHERE search_text <> fold_for_search(search_text);
UPDATE warehouses SET search_text = fold_for_search(search_text)
    WHERE search_text <> fold_for_search(search_text);
UPDATE partners SET search_text = fold_for_search(search_text)
    WHERE search_text <> fold_for_search(search_text);
