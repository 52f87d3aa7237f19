{
    "GD": "targetbait"
}
